// Raster reference attachments: the raster files a design references, opened as host
// documents after the first load and placed in the loaded node
// (CVnFilterDGN::AttachRasterReferences).
#pragma once

// The width and height of the axis-aligned box around a width x height rectangle rotated
// by `angle` degrees about its centre. Always 1.
int RotatedExtent(double angle, double* width, double* height);
