// The paths of a picture. The primitives of one pen, fill and level are joined into one
// SVG path (all their moves and lines in one `d`), so that the number of elements grows
// with the changes of pen, not with the primitives. In drawing order only consecutive
// primitives are joined; a drawing with too many changes of pen for a renderer (which
// caps the elements of a document) is drawn grouped instead: each level's primitives by
// pen, in the order each pen first draws, which changes only which of two overlapping
// primitives of different pens lies on top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "svg_output.h"

namespace dgnhost {

enum class FillRule : unsigned char { kNone, kNonZero, kEvenOdd };

// What one path element is drawn with.
struct PaintKey {
    long layer = -1;
    std::uint32_t stroke = 0;
    std::uint32_t fill = 0; // 0 for open outlines
    long weight = 0, style = 0, stipple = 0, factor = 0;
    FillRule rule = FillRule::kNone;
    // Non-zero for what is never joined: poly-polygons (two of them overlapping would open
    // holes in each other under the even-odd rule) and texts.
    std::uint64_t serial = 0;
    bool operator==(const PaintKey& o) const {
        return layer == o.layer && stroke == o.stroke && fill == o.fill && weight == o.weight &&
               style == o.style && stipple == o.stipple && factor == o.factor &&
               rule == o.rule && serial == o.serial;
    }
    bool operator!=(const PaintKey& o) const { return !(*this == o); }
};

struct PaintKeyHash {
    std::size_t operator()(const PaintKey& k) const;
};

// The path data in hand for one key, and where its last open stroke ended.
struct PathGroup {
    PaintKey key;
    std::string attributes; // fill, fill rule and stroke; or the whole element of a text
    std::string d;
    bool markup = false; // `attributes` is a complete element
    double lastX = 0, lastY = 0;
    bool hasLast = false;
};

class PathGroups {
public:
    PathGroups(Writer* out, const std::map<long, std::string>* levelNames, bool grouped);

    // The group the key's next primitive goes to; *fresh when it is new (its attributes
    // are then to be set).
    PathGroup& For(const PaintKey& key, bool* fresh);
    // A complete element (a text) in its place.
    void AddElement(const PaintKey& key, std::string element);
    // Writes what is held; at the end of a block, also the level group open.
    void Flush();
    void EndBlock();
    // Path elements written so far.
    std::size_t Written() const { return written_; }

private:
    void Write(const PathGroup& g);
    void OpenLevel(long layer);
    void CloseLevel();
    PathGroup& Add(const PaintKey& key);
    void Account();

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    Writer* out_;
    const std::map<long, std::string>* levelNames_;
    bool grouped_;
    std::vector<PathGroup> groups_;
    std::unordered_map<PaintKey, std::size_t, PaintKeyHash> index_; // grouped: key to group
    std::size_t held_ = 0;                                          // bytes of path data
    std::size_t written_ = 0;
    std::size_t handed_ = kNone; // the group For handed out last, and its size then
    std::size_t handedSize_ = 0;
    std::size_t last_ = kNone; // the group For handed out last, until the groups are written
    bool inLevel_ = false;
    long openLayer_ = -1;
};

// Text for SVG content or an attribute value: markup characters escaped, control characters
// (which XML cannot hold) left out.
std::string SvgEscaped(const std::string& text);

} // namespace dgnhost
