// What a person is told about a drawing: why nothing was drawn, whether a file is a design,
// and counts written with thousands separators.
#pragma once

#include <string>

#include "design_survey.h"

namespace dgnhost {

// 1002 as "1,002".
std::string Counted(long long n);

// Why a load drew nothing, from the design's elements: "no graphic element", or which
// elements there are that are not drawn.
std::string NothingDrawnReason(const DesignSurvey& survey);

// A regular file whose first bytes make it a design (no folder, device or pipe is read).
bool IsDesignFile(const std::string& path);

} // namespace dgnhost
