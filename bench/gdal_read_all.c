/* A peer reader for the import benchmarks: reads every feature of every layer of a design
 * file through GDAL's public C API, with each feature's geometry, and prints how many
 * features and points it saw. It is built apart from the project's libraries, and only when
 * GDAL's development files are installed. */
#include <stdio.h>

#include <gdal.h>
#include <ogr_api.h>

static long long CountPoints(OGRGeometryH geometry) {
    if (geometry == NULL) return 0;
    const int parts = OGR_G_GetGeometryCount(geometry);
    if (parts == 0) return OGR_G_GetPointCount(geometry);
    long long points = 0;
    for (int i = 0; i < parts; ++i)
        points += CountPoints(OGR_G_GetGeometryRef(geometry, i));
    return points;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE.dgn\n", argv[0]);
        return 2;
    }
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpenEx(argv[1], GDAL_OF_VECTOR | GDAL_OF_READONLY, NULL, NULL, NULL);
    if (dataset == NULL) {
        fprintf(stderr, "%s: cannot be opened\n", argv[1]);
        return 1;
    }
    long long features = 0, points = 0;
    const int layers = GDALDatasetGetLayerCount(dataset);
    for (int l = 0; l < layers; ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(dataset, l);
        OGR_L_ResetReading(layer);
        OGRFeatureH feature;
        while ((feature = OGR_L_GetNextFeature(layer)) != NULL) {
            ++features;
            points += CountPoints(OGR_F_GetGeometryRef(feature));
            OGR_F_Destroy(feature);
        }
    }
    GDALClose(dataset);
    printf("features: %lld\npoints: %lld\n", features, points);
    return 0;
}
