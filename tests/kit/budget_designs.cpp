/*
 * Builds small design files in memory whose reading or drawing costs far more, or claims far more,
 * than their bytes suggest. Each public function begins with the design header from Start, appends
 * elements in file order and returns the serialised bytes; nothing is shared between calls. Honest
 * groups go through AddGroup, which fills in the header's length word and sets the components'
 * complex bit. Groups with false or nested lengths are laid out by hand with Add, ComponentWords
 * and Complex, so their values reach the file as given.
 */
#include "budget_designs.h"

#include "dgn_builder.h"

namespace dgntest {
namespace {

Design Start() {
    Design d;
    d.Add(DesignHeader());
    return d;
}

Element Place(const std::string& name, Point3 origin) {
    CellPlacement p;
    p.origin = origin;
    return SharedCellInstance(name, p);
}

// Cycles A to Z up to 255 characters, the most Text2D accepts, so one more would not fit the
// element.
std::string LongText() {
    std::string text;
    for (int i = 0; i < 255; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}

// The angles are radians, 0 and a quarter turn, so both sets of lines lie 1 unit apart: a square
// of side 10,000 takes about 10,000 lines each way.
Element HatchedHeader() {
    return ComplexShapeHeader(2).Level(1).Linkage(
        HatchLinkage(0x1B8F, 1.0, 0.0, 1.0, 1.5707963267948966));
}

} // namespace

std::vector<std::uint8_t> FlatInstancesDesign(int instances) {
    Design d = Start();
    std::vector<Element> strings;
    for (int s = 0; s < 4; ++s) {
        std::vector<Point2> vertices;
        for (int v = 0; v < 20; ++v)
            vertices.push_back({v * 10, s * 10 + (v % 2)});
        strings.push_back(LineString2D(vertices).Level(1));
    }
    d.AddGroup(SharedCellDefinition("FLAT"), strings);
    // Rows of 250 at a pitch of 300: instance 251 lands at (300, 300). The definition spans only
    // 190 by 31, so neighbours never overlap.
    for (int i = 0; i < instances; ++i)
        d.Add(Place("FLAT", {(i % 250) * 300, (i / 250) * 300, 0}).Level(1));
    return d.ToBytes();
}

std::vector<std::uint8_t> LyingComplexCountDesign() {
    Design d = Start();
    const Element first = Line2D({0, 0}, {100, 0}).Level(1).Complex();
    const Element second = LineString2D({{100, 0}, {100, 100}, {0, 0}}).Level(1).Complex();
    // Only the count is false here; the length word still covers exactly the two components.
    d.Add(ComplexShapeHeader(65535).Level(1).ComponentWords(
        static_cast<std::uint32_t>(first.WordCount() + second.WordCount())));
    d.Add(first);
    d.Add(second);
    for (int i = 0; i < 5; ++i)
        d.Add(Line2D({i, 200}, {i, 300}).Level(1));
    return d.ToBytes();
}

std::vector<std::uint8_t> LyingCellLengthDesign() {
    Design d = Start();
    // 60,000 words reach far past the end of this short file.
    d.Add(CellHeader2D("LIAR", {0, 0}, {0, 0, 0, 0}).ComponentWords(60000));
    d.Add(Line2D({0, 0}, {100, 0}).Level(1).Complex());
    for (int i = 0; i < 5; ++i)
        d.Add(Line2D({i, 200}, {i, 300}).Level(1));
    return d.ToBytes();
}

std::vector<std::uint8_t> LyingDefinitionLengthDesign() {
    Design d = Start();
    d.Add(SharedCellDefinition("LIAR").ComponentWords(60000));
    d.Add(Line2D({0, 0}, {100, 0}).Level(1).Complex());
    for (int i = 0; i < 5; ++i)
        d.Add(Line2D({i, 200}, {i, 300}).Level(1));
    // Placed last, so it is reached only by a read that gets past the definition's claimed length.
    d.Add(Place("LIAR", {1000, 0, 0}).Level(1));
    return d.ToBytes();
}

std::vector<std::uint8_t> NestedDefinitionDesign() {
    Design d = Start();
    std::vector<Point2> vertices;
    for (int v = 0; v < 800; ++v)
        vertices.push_back({v, v % 7});
    const Element line = LineString2D(vertices).Level(1).Complex();
    Element inner = SharedCellDefinition("INNER").Complex();
    inner.ComponentWords(static_cast<std::uint32_t>(line.WordCount()));
    Element outer = SharedCellDefinition("OUTER");
    // The outer length spans INNER's header and the line, while INNER's own length counts the line
    // alone.
    outer.ComponentWords(static_cast<std::uint32_t>(inner.WordCount() + line.WordCount()));
    d.Add(outer);
    d.Add(inner);
    d.Add(line);
    d.Add(Place("OUTER", {0, 0, 0}).Level(1));
    d.Add(Place("INNER", {0, 1000, 0}).Level(1));
    return d.ToBytes();
}

std::vector<std::uint8_t> TextFanOutDesign(int levels, int fanOut) {
    Design d = Start();
    d.AddGroup(SharedCellDefinition("L0"), {Text2D({0, 0}, LongText()).Level(1)});
    // Each level multiplies the texts by `fanOut` but adds only `fanOut` instances to the file: 3
    // levels of 10 draw 1,000 texts from 31 instances.
    for (int level = 1; level <= levels; ++level) {
        std::vector<Element> below;
        for (int i = 0; i < fanOut; ++i)
            below.push_back(Place("L" + std::to_string(level - 1), {0, i * 100, 0}).Level(1));
        d.AddGroup(SharedCellDefinition("L" + std::to_string(level)), below);
    }
    d.Add(Place("L" + std::to_string(levels), {0, 0, 0}).Level(1));
    return d.ToBytes();
}

std::vector<std::uint8_t> HatchedSelfAttachedDesign(const std::string& self, int shapes,
                                                    int attachments) {
    Design d = Start();
    for (int i = 0; i < shapes; ++i) {
        const int at = i * 20000;
        // The second string starts where the first ends and returns to its start, closing the
        // square.
        d.AddGroup(HatchedHeader(), {LineString2D({{at, 0}, {at + 10000, 0}, {at + 10000, 10000}}),
                                       LineString2D({{at + 10000, 10000}, {at, 10000}, {at, 0}})});
    }
    ReferenceSpec spec;
    spec.file = self;
    for (int i = 0; i < attachments; ++i)
        d.Add(ReferenceAttachment(spec));
    return d.ToBytes();
}

std::vector<std::uint8_t> TextsSelfAttachedDesign(const std::string& self, int texts,
                                                  int attachments) {
    Design d = Start();
    for (int i = 0; i < texts; ++i)
        d.Add(Text2D({0, i * 100}, LongText()).Level(1));
    ReferenceSpec spec;
    // Must match the name the caller saves the bytes under, or the attachments do not lead back to
    // this design.
    spec.file = self;
    for (int i = 0; i < attachments; ++i)
        d.Add(ReferenceAttachment(spec));
    return d.ToBytes();
}

} // namespace dgntest
