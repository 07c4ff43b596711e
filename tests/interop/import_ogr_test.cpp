// The designs in ../shared/samples, read by the import into a host node and by an
// independent reader (GDAL's ogrinfo, run as a process): every feature ogrinfo reports of a
// kind both decode has a primitive in the host's blocks on the same layer (level - 1) with
// the same first and last points.
//
// Kinds ogrinfo reports no feature for, and why: cell headers (2; it reports their
// components), text nodes (7; it reports their texts), complex chain and shape components
// on their own (it folds them into the chain or shape feature), B-spline knots, surfaces
// and their boundaries (24-26, 28), shared-cell definitions and instances (34, 35), tag
// values (37), settings and application elements (5, 8-10, 66), deleted elements, and
// types it does not know (56 and the plant solids' 22, 61-63).
//
// Kinds both report but that are not compared point by point, and why: text (17), which
// ogrinfo gives as the point of its origin while the import strokes its glyphs; and
// B-spline poles (21), which ogrinfo gives as the pole polygon while the import draws the
// curve through them.
//
// Elements ogrinfo reports that the import rightly does not draw as they stand: those of
// class 5 (linear patterned), whose pattern the import draws from the class-1 components
// that follow them; and the components of shared-cell definitions (34), which ogrinfo gives
// in the definition's own coordinates and the import draws where instances place them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "dgn_numbers.h"
#include "element_walk.h"
#include "host_fixture.h"
#include "import_node.h"
#include "ogr_features.h"
#include "platform/codepage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using interop::OgrFeature;

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

struct Pt {
    double x, y;
};

// One thing the host was handed that ogrinfo may report as a feature (or a part of one):
// its layer and its first and last points, in design units as the host has them.
struct HostItem {
    long layer;
    Pt first, last;
    double tolerance;
    bool used = false;
};

// The primitives of every block under the node, with the layer in force for each; the
// texts of the text elements land in `texts`, as the journal writes them.
std::vector<HostItem> HostItems(IUnknown* node, std::multiset<std::string>* texts) {
    std::vector<HostItem> items;
    for (IUnknown* object : ObjectsUnder(node)) {
        long layer = -1;
        for (const vnhost::Primitive& p : vnhost::Primitives(object)) {
            const std::vector<double>& n = p.numbers;
            auto at = [&](std::size_t i) { return Pt{n[i], n[i + 1]}; };
            if (p.method == "AppendLayer") layer = static_cast<long>(n[0]);
            if (p.method == "AppendTextElement" && p.args.size() == 8) texts->insert(p.args[7]);
            if (p.method == "AppendLine") items.push_back({layer, at(0), at(2), 1.5});
            if (p.method == "AppendPolygon" && n[0] > 0) {
                const auto count = static_cast<std::size_t>(n[0]);
                items.push_back({layer, at(1), at(1 + 2 * (count - 1)), 1.5});
            }
            if (p.method == "AppendPolyPolygon") {
                const auto rings = static_cast<std::size_t>(n[0]);
                std::size_t point = 1 + rings + 1;
                for (std::size_t r = 0; r < rings; ++r) {
                    const auto count = static_cast<std::size_t>(n[1 + r]);
                    if (count > 0)
                        items.push_back({layer, at(point), at(point + 2 * (count - 1)), 1.5});
                    point += 2 * count;
                }
            }
            // Native curves: the points at the start and the end of their sweep.
            const bool ellipse = p.method == "AppendEllipse", arc = p.method == "AppendArc3";
            if (ellipse || arc) {
                const double cx = n[0], cy = n[1], ax = n[2], ay = n[3];
                const double start = arc ? n[4] : 0, sweep = arc ? n[5] : 360;
                const double rotation = (arc ? n[6] : n[4]) * kDegrees;
                auto point = [&](double degrees) {
                    const double a = ax * std::cos(degrees * kDegrees);
                    const double b = ay * std::sin(degrees * kDegrees);
                    return Pt{cx + a * std::cos(rotation) - b * std::sin(rotation),
                              cy + a * std::sin(rotation) + b * std::cos(rotation)};
                };
                // Angles reach the host in single precision.
                const double tolerance = 2 + 1e-6 * (std::fabs(ax) + std::fabs(ay));
                items.push_back({layer, point(start), point(start + sweep), tolerance});
            }
        }
    }
    return items;
}

Bytes Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The design's units and view, to bring ogrinfo's master units back to what the host
// receives: design units = master units x units per master + the global origin, turned
// by the view the import reads through.
struct DesignFrame {
    double unitsPerMaster = 1;
    double origin[3] = {0, 0, 0};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool is3D = false;

    Pt ToHost(const interop::OgrPoint& p) const {
        const double q[3] = {p.x * unitsPerMaster + origin[0], p.y * unitsPerMaster + origin[1],
                             p.z * unitsPerMaster + origin[2]};
        if (!is3D) return {q[0], q[1]};
        return {matrix[0] * q[0] + matrix[1] * q[1] + matrix[2] * q[2],
                matrix[3] * q[0] + matrix[4] * q[1] + matrix[5] * q[2]};
    }
};

// What one sample's comparison found, per element type.
struct Tally {
    std::map<int, std::size_t> compared, unmatched;
    std::size_t passedOver = 0;      // features of elements the import does not draw as they stand
    std::vector<std::string> misses; // the first few, for the failure message
};

bool Near(Pt a, Pt b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// Where a closed feature ends: ogrinfo closes every polygon on its first point, while an
// unfilled complex shape reaches the host as the outline of its components, which end on
// the file's own last point: that may be its second-to-last point, or a point the
// components bring back only to within a few units of the start (3 in truss-2d).
constexpr double kClosingSlack = 4;

bool Matches(const HostItem& item, long layer, Pt first, Pt last, Pt lastOpen, double slack,
             bool ring) {
    const double tol = item.tolerance + slack;
    return !item.used && item.layer == layer && Near(item.first, first, tol) &&
           (Near(item.last, last, tol + (ring ? kClosingSlack : 0)) ||
            Near(item.last, lastOpen, tol));
}

// The elements (by index, which is ogrinfo's feature id) that the import does not draw as
// they stand: class 5, and the components of shared-cell definitions.
std::vector<bool> NotDrawnAsTheyStand(const Bytes& bytes) {
    const std::vector<dgntest::WalkedElement> elements = dgntest::WalkElements(bytes);
    std::vector<bool> skip(elements.size(), false);
    constexpr unsigned kLinearPatterned = 5, kSharedCellDefinition = 34;
    bool inDefinition = false;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const dgntest::WalkedElement& e = elements[i];
        inDefinition = e.type == kSharedCellDefinition || (inDefinition && e.complex);
        skip[i] = e.elementClass == kLinearPatterned || (inDefinition && e.complex);
    }
    return skip;
}

class ImportOgrTest : public HostTest {
protected:
    // Loads the design's default node in 2-D mode; the frame, the host's items and its
    // texts land in the arguments.
    void Import(const Bytes& bytes, DesignFrame* frame, std::vector<HostItem>* items,
                std::multiset<std::string>* texts) {
        const interop::ImportedNode imported = interop::ImportDefaultNode(bytes);
        CComPtr<IDispatch> node = imported.node;
        const CVnFilterDGN* object = imported.object;
        ASSERT_TRUE(node);
        CComVariant scale;
        if (vnhost::Attribute(node, u"OriginalScaling", &scale) && scale.vt == VT_R8)
            frame->unitsPerMaster = scale.dblVal;
        frame->is3D = bytes.size() > 0 && (bytes[0] & 0xC0) == 0xC0;
        if (object->viewCount > 0) std::copy_n(object->viewList[0].matrix, 9, frame->matrix);
        constexpr std::size_t kGlobalOrigin = 1240;
        if (bytes.size() >= kGlobalOrigin + 24)
            for (int i = 0; i < 3; ++i)
                frame->origin[i] = dgn::VaxD(bytes.data() + kGlobalOrigin + 8 * i);
        *items = HostItems(node, texts);
    }
};

// The kinds compared: one item per feature, or one per part of a chain or solid.
const std::set<int> kComparedKinds = {3, 4, 6, 11, 12, 14, 15, 16, 19};

Tally Compare(const std::vector<OgrFeature>& features, const std::vector<bool>& notDrawn,
              const DesignFrame& frame, std::vector<HostItem>& items) {
    // Items by their first x, so each feature looks only at its neighbours.
    std::multimap<double, HostItem*> byX;
    for (HostItem& item : items)
        byX.emplace(item.first.x, &item);
    Tally tally;
    for (const OgrFeature& f : features) {
        const int type = f.Int("Type");
        if (!kComparedKinds.count(type) || f.parts.empty()) continue;
        if (f.id >= 0 && static_cast<std::size_t>(f.id) < notDrawn.size() && notDrawn[f.id]) {
            ++tally.passedOver;
            continue;
        }
        const bool byParts = f.geometry == "MULTILINESTRING";
        const std::size_t pieces = byParts ? f.parts.size() : 1;
        for (std::size_t i = 0; i < pieces; ++i) {
            const auto& part = f.parts[i];
            if (part.empty()) continue;
            // A polygon's first ring starts and ends on its first point.
            const Pt first = frame.ToHost(part.front());
            const bool ring = !byParts && f.geometry == "POLYGON";
            const Pt last = frame.ToHost(ring ? part.front() : part.back());
            const Pt lastOpen =
                ring && part.size() > 1 ? frame.ToHost(part[part.size() - 2]) : last;
            const double slack = frame.is3D ? 2 + 1e-6 * (std::fabs(first.x) + std::fabs(first.y))
                                            : 1e-6 * frame.unitsPerMaster;
            ++tally.compared[type];
            bool found = false;
            const double reach = 64 + slack + 1e-6 * std::fabs(first.x);
            for (auto it = byX.lower_bound(first.x - reach);
                 it != byX.end() && it->first <= first.x + reach; ++it) {
                if (Matches(*it->second, f.Int("Level") - 1, first, last, lastOpen, slack, ring)) {
                    it->second->used = true;
                    found = true;
                    break;
                }
            }
            if (!found) {
                ++tally.unmatched[type];
                if (tally.misses.size() < 5) {
                    std::ostringstream miss;
                    miss << "type " << type << " level " << f.Int("Level") << " from (" << first.x
                         << ", " << first.y << ") to (" << last.x << ", " << last.y << ")";
                    tally.misses.push_back(miss.str());
                }
            }
        }
    }
    return tally;
}

// The elements (by index) that are texts of 16-bit characters.
std::vector<bool> SixteenBitTexts(const Bytes& bytes) {
    constexpr std::size_t kCharacters = 60;
    std::vector<bool> wide;
    std::size_t offset = 0;
    for (const dgntest::WalkedElement& e : dgntest::WalkElements(bytes)) {
        wide.push_back(e.type == 17 && !e.deleted && 2 * e.words >= kCharacters + 2 &&
                       bytes[offset + kCharacters] == 0xFF &&
                       bytes[offset + kCharacters + 1] == 0xFD);
        offset += 2 * e.words;
    }
    return wide;
}

// A text of 8-bit characters in the ANSI code page as the journal writes the host's string.
std::string AsJournalText(const std::string& ansi) {
    std::string t = "\"";
    for (char c : vnplat::AnsiToUtf8(ansi)) {
        if (c == '"' || c == '\\') t += '\\';
        t += c;
    }
    return t + "\"";
}

std::vector<fs::path> Samples() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(DGN_SAMPLES_DIR), ec))
        if (entry.path().extension() == ".dgn") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TEST_F(ImportOgrTest, EveryFeatureOgrInfoReportsIsWhatTheImportHandsTheHost) {
    const std::vector<fs::path> samples = Samples();
    if (samples.empty()) GTEST_SKIP() << "no samples beside the project";
    for (const fs::path& path : samples) {
        SCOPED_TRACE(path.filename().string());
        const interop::OgrReport report = interop::ReadWithOgrInfo(path.string());
        if (!report.ran) GTEST_SKIP() << interop::OgrInfoMissing();
        DesignFrame frame;
        std::vector<HostItem> items;
        std::multiset<std::string> texts;
        Import(Load(path), &frame, &items, &texts);
        EXPECT_EQ(report.exitCode, 0);
        const Bytes bytes = Load(path);
        const Tally tally = Compare(report.features, NotDrawnAsTheyStand(bytes), frame, items);
        std::size_t compared = 0, unmatched = 0;
        std::ostringstream kinds;
        for (const auto& [type, n] : tally.compared) {
            compared += n;
            unmatched += tally.unmatched.count(type) ? tally.unmatched.at(type) : 0;
            kinds << " type " << type << ": " << n << " compared, "
                  << (tally.unmatched.count(type) ? tally.unmatched.at(type) : 0) << " unmatched;";
        }
        std::ostringstream misses;
        for (const std::string& m : tally.misses)
            misses << "\n  " << m;
        EXPECT_EQ(unmatched, 0u) << kinds.str() << misses.str();
        std::printf("%s: %zu features compared, %zu passed over;%s\n", path.filename().c_str(),
                    compared, tally.passedOver, kinds.str().c_str());
    }
}

// A 16-bit label (Asian map sheets store theirs so) reaches the host as the multi-byte
// string of its codes, which is how ogrinfo reports its text: byte for byte, through the
// ANSI code page, whole.
TEST_F(ImportOgrTest, SixteenBitLabelsReachTheHostAsOgrInfoReadsThem) {
    const std::vector<fs::path> samples = Samples();
    if (samples.empty()) GTEST_SKIP() << "no samples beside the project";
    std::size_t labels = 0;
    for (const fs::path& path : samples) {
        SCOPED_TRACE(path.filename().string());
        const interop::OgrReport report = interop::ReadWithOgrInfo(path.string());
        if (!report.ran) GTEST_SKIP() << interop::OgrInfoMissing();
        const Bytes bytes = Load(path);
        DesignFrame frame;
        std::vector<HostItem> items;
        std::multiset<std::string> texts;
        Import(bytes, &frame, &items, &texts);
        const std::vector<bool> wide = SixteenBitTexts(bytes);
        const std::vector<bool> notDrawn = NotDrawnAsTheyStand(bytes);
        std::vector<std::string> missing;
        for (const OgrFeature& f : report.features) {
            if (f.id < 0 || static_cast<std::size_t>(f.id) >= wide.size() || !wide[f.id] ||
                notDrawn[f.id] || f.fields.count("Text") == 0)
                continue;
            ++labels;
            const auto it = texts.find(AsJournalText(f.fields.at("Text")));
            if (it == texts.end())
                missing.push_back(AsJournalText(f.fields.at("Text")));
            else
                texts.erase(it);
        }
        EXPECT_EQ(missing, std::vector<std::string>{});
    }
    std::printf("16-bit labels compared: %zu\n", labels);
}
