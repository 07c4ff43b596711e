// The design header (type 9): units, and unless the read was given a view, the active
// view's rotation, flags and level display, with the view list the filter offers.
#include <cmath>

#include "dgn_parser.h"
#include "geometry.h"

namespace {

constexpr std::size_t kActiveViewByte = 44;
constexpr std::size_t kViewRecords = 46;
constexpr std::size_t kViewRecordBytes = 118;
constexpr std::size_t kViewRotation = 34;
constexpr std::size_t kSubPerMaster = 1112;
constexpr std::size_t kUorPerSub = 1116;
constexpr std::size_t kHeaderBytes = 1120; // the last field read ends here

constexpr std::uint16_t kViewOn = 0x0080;
constexpr std::uint16_t kViewPatterns = 0x0010;
constexpr std::uint16_t kViewLevelSymbology = 0x0400;
constexpr std::uint16_t kViewConstructions = 0x1000;
constexpr std::uint16_t kViewDimensions = 0x2000;

// The further views of a 3-D design, row-major.
struct StandardView {
    const char* name;
    double m[9];
};
constexpr StandardView kStandardViews[] = {
    {"Top", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {"Bottom", {1, 0, 0, 0, -1, 0, 0, 0, 1}},
    {"Left", {0, -1, 0, 0, 0, 1, -1, 0, 0}},
    {"Right", {0, 1, 0, 0, 0, 1, 1, 0, 0}},
    {"Front", {1, 0, 0, 0, 0, 1, 0, -1, 0}},
    {"Back", {-1, 0, 0, 0, 0, 1, 0, 1, 0}},
    {"Iso",
     {0.7071067812, -0.7071067812, 0, 0.4082482904, 0.4082482904, 0.81649658089911, -0.5773502692,
      -0.5773502692, 0.5773502692}},
    {"Right Iso",
     {0.7071067812, 0.7071067812, 0, -0.4082482904, 0.4082482904, 0.81649658089911, 0.5773502692,
      -0.5773502692, 0.5773502692}},
};

std::size_t ViewRecord(int v) {
    return kViewRecords + kViewRecordBytes * static_cast<unsigned>(v);
}

// The record numbered by byte 44 when it is on, else the first record that is on; -1 when
// no record is on.
int ActiveViewRecord(const DgnElementView& e) {
    const unsigned number = e.Byte(kActiveViewByte);
    if (number >= 1 && number <= 8 && (e.WordAt(ViewRecord(number - 1)) & kViewOn))
        return static_cast<int>(number) - 1;
    for (int v = 0; v < 8; ++v)
        if (e.WordAt(ViewRecord(v)) & kViewOn) return v;
    return -1;
}

// A view record's rotation: nine values in 3-D; in 2-D the identity with m0, m1, m3, m4
// from the record, or the identity itself when both row sums are (near) zero.
void ViewRotation(const DgnElementView& e, int v, bool is3D, double m[9]) {
    const std::size_t at = ViewRecord(v) + kViewRotation;
    MatrixIdentity3(m);
    if (is3D) {
        for (int i = 0; i < 9; ++i)
            m[i] = e.DoubleAt(at + 8u * i);
        return;
    }
    const double m0 = e.DoubleAt(at), m1 = e.DoubleAt(at + 8);
    const double m3 = e.DoubleAt(at + 16), m4 = e.DoubleAt(at + 24);
    const double tiny = 1.1754943508222875e-38; // 2^-126
    if (std::fabs(m0 + m1) < tiny && std::fabs(m3 + m4) < tiny) return;
    m[0] = m0;
    m[1] = m1;
    m[3] = m3;
    m[4] = m4;
}

} // namespace

int CDgnParser::ReadDesignHeader(CDgnScaleContext& sc, const DgnElementView& e) {
    if (pass_->Nested() || design.headerRead || !e.Has(0, kHeaderBytes)) return 0;
    design.subPerMaster = e.UInt32At(kSubPerMaster);
    design.uorPerSub = e.UInt32At(kUorPerSub);
    design.uorPerMaster = design.subPerMaster * design.uorPerSub;
    design.headerRead = 1;
    if (!design.useDesignView) return 0;

    const int active = ActiveViewRecord(e);
    double m[9];
    MatrixIdentity3(m);
    if (active < 0) {
        AddView("Default", m);
        return 0;
    }
    ViewRotation(e, active, sc.is3D != 0, m);
    sc.SetMatrix(m);
    AddView("Default", m);
    if (sc.is3D)
        for (const StandardView& view : kStandardViews)
            AddView(view.name, view.m);

    const std::size_t record = ViewRecord(active);
    const std::uint16_t flags = e.WordAt(record);
    activeView = active;
    pen->levelSymbology->on = (flags & kViewLevelSymbology) ? 1 : 0;
    for (int level = 0; level < DGN_LEVEL_COUNT; ++level) {
        const std::uint16_t word = e.WordAt(record + 2 + 2u * static_cast<unsigned>(level / 16));
        levelDisplay[level] = (word >> (level % 16)) & 1u;
    }
    design.showConstructions = (flags & kViewConstructions) ? 1 : 0;
    design.showDimensions = (flags & kViewDimensions) ? 1 : 0;
    design.showPatterns = (flags & kViewPatterns) ? 1 : 0;
    return 0;
}
