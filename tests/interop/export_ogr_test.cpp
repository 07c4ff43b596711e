// Files written by the vector sinks, read by an independent reader (GDAL's ogrinfo, run as
// a process): every feature it reports is checked against what was drawn, in master units
// of the seed's working units (10,000 design units), with level, colour index, style,
// weight and fill. It reports no feature for the seed's elements nor for the header of a
// grouped-hole cell; a complex shape is one feature.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "export_fixture.h"
#include "ogr_features.h"
#include "save_vector_data.h"
#include "save_vector_data_d.h"
#include "temp_dir.h"

namespace {

using interop::OgrFeature;
using interop::OgrPoint;
using interop::ReadWithOgrInfo;

constexpr double kUnitsPerMaster = 10000.0;

struct Pt {
    double x, y;
};

// What one feature should be. Points are design units; `points` empty means only the
// count and the first and last points are checked.
struct Expected {
    std::string what;
    int type, level, color, style;
    bool filled;
    std::size_t count;
    Pt first, last;
    std::vector<Pt> points;
    std::string brush = ""; // the fill colour ogrinfo gives ("#ff00ff"), when checked
};

std::vector<Pt> Pairs(const std::vector<double>& v) {
    std::vector<Pt> p;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        p.push_back({v[i], v[i + 1]});
    return p;
}

// An outline or area of these points as ogrinfo reports it: shapes closed on their first.
Expected Of(std::string what, int type, int level, int color, int style, bool filled,
            std::vector<Pt> points) {
    return {std::move(what), type,          level,          color,         style,
            filled,          points.size(), points.front(), points.back(), std::move(points)};
}

bool Near(double got, double wantUnits) {
    return std::fabs(got - wantUnits / kUnitsPerMaster) < 1e-6;
}

void Check(const OgrFeature& f, const Expected& e) {
    SCOPED_TRACE(e.what);
    EXPECT_EQ(f.Int("Type"), e.type);
    EXPECT_EQ(f.Int("Level"), e.level);
    EXPECT_EQ(f.Int("ColorIndex"), e.color);
    EXPECT_EQ(f.Int("Style"), e.style);
    EXPECT_EQ(f.Int("Weight"), 0);
    EXPECT_EQ(f.style.rfind("BRUSH(", 0) == 0, e.filled) << f.style;
    if (!e.brush.empty()) {
        EXPECT_NE(f.style.find("fc:" + e.brush), std::string::npos) << f.style;
    }
    EXPECT_EQ(f.geometry, e.filled || e.type == 6 || e.type == 14 ? "POLYGON" : "LINESTRING");
    ASSERT_FALSE(f.parts.empty());
    ASSERT_EQ(f.parts.size(), 1u);
    ASSERT_EQ(f.PointCount(), e.count);
    EXPECT_TRUE(Near(f.First().x, e.first.x) && Near(f.First().y, e.first.y))
        << f.First().x << " " << f.First().y;
    EXPECT_TRUE(Near(f.Last().x, e.last.x) && Near(f.Last().y, e.last.y))
        << f.Last().x << " " << f.Last().y;
    for (std::size_t i = 0; i < e.points.size(); ++i) {
        const OgrPoint& p = f.parts[0][i];
        EXPECT_TRUE(Near(p.x, e.points[i].x) && Near(p.y, e.points[i].y))
            << "point " << i << ": " << p.x << " " << p.y;
    }
}

class ExportOgrTest : public ExportTest {
protected:
    void TearDown() override {
        sink.Release();
        dsink.Release();
        ExportTest::TearDown();
    }
    // An integer and a double sink of one document; the integer sink's y is flipped
    // against `flipMaximum` when it is given.
    void StartSinks(const double* flipMaximum = nullptr) {
        Start();
        CComVariant direction;
        direction.vt = VT_BOOL;
        direction.boolVal = flipMaximum ? VARIANT_FALSE : VARIANT_TRUE;
        ASSERT_EQ(structure->PutAttribute(CComBSTR(u"DirectionY"), direction), S_OK);
        if (flipMaximum) {
            ASSERT_EQ(structure->PutAttribute(CComBSTR(u"CropMaxY"), CComVariant(*flipMaximum)),
                      S_OK);
        }
        CComPtr<IUnknown> object;
        ASSERT_EQ(structure->CreateObject(VN_VECTOR_BLOCK, CComVariant(0), nullptr, &object), S_OK);
        sink = object;
        object.Release();
        ASSERT_EQ(structure->CreateObject(VN_VECTOR_BLOCKD, CComVariant(0), nullptr, &object),
                  S_OK);
        dsink = object;
        ASSERT_TRUE(sink && dsink);
    }
    // Ends the document, has ogrinfo read it and checks every feature.
    void ExpectFeatures(const std::vector<Expected>& expected) {
        ASSERT_EQ(filter->CloseDocument(), S_OK);
        const exporttest::Bytes bytes = exporttest::Contents(stream);
        const std::string path = dgntest::ProcessTempDir() + "export-ogr.dgn";
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        const interop::OgrReport report = ReadWithOgrInfo(path);
        std::remove(path.c_str());
        if (!report.ran) GTEST_SKIP() << interop::OgrInfoMissing();
        EXPECT_EQ(report.exitCode, 0);
        EXPECT_EQ(report.warnings, "");
        ASSERT_EQ(report.features.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            Check(report.features[i], expected[i]);
    }

    CComQIPtr<IVnSaveVectorData> sink;
    CComQIPtr<IVnSaveVectorDataD> dsink;
};

} // namespace

TEST_F(ExportOgrTest, EveryPrimitiveWithItsLevelColourStyleAndFill) {
    StartSinks();
    std::vector<Expected> want;
    // Layers 0, 1 and 62 are levels 1, 2 and 63; host line styles 0-4 are design styles
    // 0, 2, 1, 4, 6; AppendLineWeight changes nothing, every weight is 0.
    sink->AppendLayer(0);
    sink->AppendLineWeight(7);
    ASSERT_EQ(sink->AppendLine(0, 0, 25000, -5000), S_OK);
    want.push_back(Of("line", 3, 1, 0, 0, false, {{0, 0}, {25000, -5000}}));
    ASSERT_EQ(sink->AppendPoint(7000, 8000), S_OK);
    want.push_back(Of("point", 3, 1, 0, 0, false, {{7000, 8000}, {7000, 8000}}));

    sink->AppendLayer(1);
    sink->AppendDrawColor1(0, 255, 0); // index 2
    sink->AppendLineStyle(1);
    const LONG triangle[6] = {0, 0, 9000, 0, 9000, 9000};
    ASSERT_EQ(sink->AppendPolygon(3, triangle, FALSE), S_OK);
    want.push_back(Of("line string", 4, 2, 2, 2, false, {{0, 0}, {9000, 0}, {9000, 9000}}));
    // A fill colour is the fill of filled elements (index 5 is magenta); the line colour
    // stays.
    sink->AppendLayer(62);
    sink->AppendFillColor2(5);
    sink->AppendLineStyle(3);
    ASSERT_EQ(sink->AppendPolygon(3, triangle, TRUE), S_OK);
    want.push_back(
        Of("filled shape", 6, 63, 2, 4, true, {{0, 0}, {9000, 0}, {9000, 9000}, {0, 0}}));
    want.back().brush = "#ff00ff";
    sink->AppendLineStyle(4);
    ASSERT_EQ(sink->AppendRectangle(-1000, -2000, 3000, 4000, FALSE), S_OK);
    want.push_back(
        Of("rectangle", 4, 63, 2, 6, false,
           {{-1000, -2000}, {3000, -2000}, {3000, 4000}, {-1000, 4000}, {-1000, -2000}}));
    sink->AppendLineStyle(2);
    ASSERT_EQ(sink->AppendRectangle(-1000, -2000, 3000, 4000, TRUE), S_OK);
    want.push_back(Of("filled rectangle", 6, 63, 2, 1, true,
                      {{-1000, -2000},
                       {3000, -2000},
                       {3000, 4000},
                       {-1000, 4000},
                       {-1000, -2000},
                       {-1000, -2000}}));

    sink->AppendLayer(1);
    sink->AppendLineStyle(0);
    sink->AppendDrawColor2(1);
    ASSERT_EQ(sink->AppendCircle(50000, 20000, 10000, FALSE), S_OK);
    want.push_back({"circle", 4, 2, 1, 0, false, 61, {60000, 20000}, {60000, 20000}, {}});
    ASSERT_EQ(sink->AppendCircle(50000, 20000, 10000, TRUE), S_OK);
    want.push_back({"filled circle", 6, 2, 1, 0, true, 62, {60000, 20000}, {60000, 20000}, {}});
    ASSERT_EQ(sink->AppendEllipse(0, 0, 10000, 5000, 90.0f, FALSE), S_OK);
    want.push_back({"turned ellipse", 4, 2, 1, 0, false, 61, {0, 10000}, {0, 10000}, {}});
    ASSERT_EQ(sink->AppendEllipse(0, 0, 10000, 5000, 0.0f, TRUE), S_OK);
    want.push_back({"filled ellipse", 6, 2, 1, 0, true, 62, {10000, 0}, {10000, 0}, {}});
    ASSERT_EQ(sink->AppendArc3(0, 0, 10000, 10000, 90.0f, 180.0f, 0.0f), S_OK);
    // Angles in single precision fall just short of or past the exact ones: both ends
    // truncate to one unit inside the circle.
    want.push_back({"arc", 4, 2, 1, 0, false, 31, {0, 9999}, {0, -9999}, {}});

    // The double sink: fractions truncate toward zero.
    dsink->AppendLayer(0);
    dsink->AppendDrawColor(255, 0, 0); // index 3
    ASSERT_EQ(dsink->AppendLine(0.9, -0.9, 12345.7, 2.2), S_OK);
    want.push_back(Of("double line", 3, 1, 3, 0, false, {{0, 0}, {12345, 2}}));
    const DOUBLE quad[8] = {-3.7, 5.5, 1000.2, 0, 1000, 1000.9, 0, 1000};
    ASSERT_EQ(dsink->AppendPolygon(4, quad, TRUE), S_OK);
    want.push_back(Of("double shape", 6, 1, 3, 0, true,
                      {{-3, 5}, {1000, 0}, {1000, 1000}, {0, 1000}, {-3, 5}}));
    ExpectFeatures(want);
}

TEST_F(ExportOgrTest, PolygonsAtTheElementLimits) {
    StartSinks();
    std::vector<Expected> want;
    auto saw = [](int n) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i) {
            v.push_back(i * 100.0);
            v.push_back(i % 2 ? 700.0 : 0.0);
        }
        return v;
    };
    for (int n : {100, 101, 102}) {
        const std::vector<double> d = saw(n);
        const std::vector<LONG> p(d.begin(), d.end());
        const std::vector<Pt> pts = Pairs(d);
        const std::string name = std::to_string(n) + " points";
        ASSERT_EQ(sink->AppendPolygon(n, p.data(), FALSE), S_OK);
        if (n <= 101) {
            want.push_back(Of(name, 4, 1, 0, 0, false, pts));
        } else {
            // Two line strings joined at point 100, no segment lost.
            want.push_back(Of(name, 4, 1, 0, 0, false, {pts.begin(), pts.begin() + 101}));
            want.push_back(
                Of(name + ", second piece", 4, 1, 0, 0, false, {pts.begin() + 100, pts.end()}));
        }
        ASSERT_EQ(sink->AppendPolygon(n, p.data(), TRUE), S_OK);
        std::vector<Pt> closed = pts;
        closed.push_back(pts.front());
        // 100 points are a shape; more, one complex shape, one feature of the whole area.
        want.push_back(Of("filled " + name, n <= 100 ? 6 : 14, 1, 0, 0, true, closed));
    }
    ExpectFeatures(want);
}

TEST_F(ExportOgrTest, APolyPolygonWithTwoHoles) {
    StartSinks();
    sink->AppendLayer(4);
    sink->AppendDrawColor2(6);
    const LONG counts[3] = {4, 3, 3};
    const LONG points[20] = {0,     0,     40000, 0,     40000, 40000, 0,     40000, 10000, 10000,
                             20000, 10000, 20000, 20000, 25000, 25000, 30000, 25000, 30000, 30000};
    ASSERT_EQ(sink->AppendPolyPolygon(3, counts, 10, points, TRUE), S_OK);
    // The filled outer boundary, then the holes; the cell's header is no feature.
    ExpectFeatures({
        Of("outer", 6, 5, 6, 0, true, {{0, 0}, {40000, 0}, {40000, 40000}, {0, 40000}, {0, 0}}),
        Of("hole 1", 6, 5, 6, 0, false,
           {{10000, 10000}, {20000, 10000}, {20000, 20000}, {10000, 10000}}),
        Of("hole 2", 6, 5, 6, 0, false,
           {{25000, 25000}, {30000, 25000}, {30000, 30000}, {25000, 25000}}),
    });
}

TEST_F(ExportOgrTest, CoordinatesNearThe32BitEdgeAndTheFlip) {
    const double yMaximum = 100000;
    StartSinks(&yMaximum);
    ASSERT_EQ(sink->AppendLine(INT32_MAX, INT32_MIN + 100001, INT32_MIN, 0), S_OK);
    const LONG edge[6] = {INT32_MAX, 100000, INT32_MIN, 100000, 0, -2147383647};
    ASSERT_EQ(sink->AppendPolygon(3, edge, TRUE), S_OK);
    ASSERT_EQ(dsink->AppendLine(2147483647.9, -2147483648.9, 0, 0), S_OK);
    // Flipped: y is written as 100,000 - y.
    ExpectFeatures({
        Of("flipped line", 3, 1, 0, 0, false, {{INT32_MAX, INT32_MAX}, {INT32_MIN, 100000}}),
        Of("flipped shape", 6, 1, 0, 0, true,
           {{INT32_MAX, 0}, {INT32_MIN, 0}, {0, INT32_MAX}, {INT32_MAX, 0}}),
        Of("double line", 3, 1, 0, 0, false, {{INT32_MAX, INT32_MIN}, {0, 0}}),
    });
}
