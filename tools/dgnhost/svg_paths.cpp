#include "svg_paths.h"

#include <algorithm>
#include <functional>

namespace dgnhost {
namespace {

// One path's data stays short: the renderer's streamed XML reading fails on attribute
// values of a few megabytes, and a path of 64 KB is a small part of a large picture.
constexpr std::size_t kMaxPathData = 64 << 10;
// A grouped drawing is written out whenever this much path data, or this many groups, is
// held: little beside the design's own drawing, so that the picture of a large design
// takes well under twice the design's size in memory.
constexpr std::size_t kMaxHeldData = 24 << 20;
constexpr std::size_t kMaxHeldGroups = 100000;

} // namespace

std::size_t PaintKeyHash::operator()(const PaintKey& k) const {
    std::size_t h = std::hash<long>()(k.layer);
    for (std::uint64_t v :
         {std::uint64_t{k.stroke}, std::uint64_t{k.fill}, static_cast<std::uint64_t>(k.weight),
          static_cast<std::uint64_t>(k.style), static_cast<std::uint64_t>(k.stipple),
          static_cast<std::uint64_t>(k.factor), static_cast<std::uint64_t>(k.rule), k.serial})
        h = h * 1000003u ^ std::hash<std::uint64_t>()(v);
    return h;
}

PathGroups::PathGroups(Writer* out, const std::map<long, std::string>* levelNames, bool grouped)
    : out_(out), levelNames_(levelNames), grouped_(grouped) {}

PathGroup& PathGroups::Add(const PaintKey& key) {
    if (!grouped_ && !groups_.empty()) Flush();
    groups_.emplace_back();
    PathGroup& g = groups_.back();
    g.key = key;
    if (grouped_ && key.serial == 0) index_[key] = groups_.size() - 1;
    return g;
}

// Adds what the caller appended to the group handed out last to the data held.
void PathGroups::Account() {
    if (handed_ < groups_.size()) held_ += groups_[handed_].d.size() - handedSize_;
    handed_ = kNone;
}

PathGroup& PathGroups::For(const PaintKey& key, bool* fresh) {
    Account();
    if (grouped_ && (held_ >= kMaxHeldData || groups_.size() >= kMaxHeldGroups)) Flush();
    std::size_t at = kNone;
    if (grouped_) {
        // The group handed out last is the one the index holds for its key (a later group
        // of that key would have been handed out since): runs of one pen skip the lookup.
        if (key.serial == 0 && last_ < groups_.size() && !groups_[last_].markup &&
            groups_[last_].key == key) {
            at = last_;
        } else {
            auto found = index_.find(key);
            if (found != index_.end()) at = found->second;
        }
    } else if (!groups_.empty() && groups_.back().key == key && !groups_.back().markup) {
        at = groups_.size() - 1;
    }
    // A full path is kept as it is, and the key goes on in a new one.
    if (at != kNone && groups_[at].d.size() >= kMaxPathData) at = kNone;
    *fresh = at == kNone;
    if (at == kNone) {
        Add(key);
        at = groups_.size() - 1;
    }
    handed_ = last_ = at;
    handedSize_ = groups_[at].d.size();
    return groups_[at];
}

void PathGroups::AddElement(const PaintKey& key, std::string element) {
    Account();
    if (grouped_ && (held_ >= kMaxHeldData || groups_.size() >= kMaxHeldGroups)) Flush();
    held_ += element.size();
    PathGroup& g = Add(key);
    g.attributes = std::move(element);
    g.markup = true;
}

void PathGroups::Flush() {
    Account();
    if (grouped_) {
        // Each level's groups together, levels in the order they first draw.
        std::vector<long> levels;
        for (const PathGroup& g : groups_)
            if (std::find(levels.begin(), levels.end(), g.key.layer) == levels.end())
                levels.push_back(g.key.layer);
        for (long level : levels)
            for (const PathGroup& g : groups_)
                if (g.key.layer == level) Write(g);
    } else {
        for (const PathGroup& g : groups_)
            Write(g);
    }
    groups_.clear();
    last_ = kNone;
    index_.clear();
    held_ = 0;
}

void PathGroups::EndBlock() {
    Flush();
    CloseLevel();
}

void PathGroups::Write(const PathGroup& g) {
    if (!g.markup && g.d.empty()) return;
    OpenLevel(g.key.layer);
    if (g.markup) {
        *out_ << g.attributes;
    } else {
        *out_ << "<path d=\"" << g.d << "\" " << g.attributes << "/>\n";
    }
    ++written_;
}

// Each run of drawing on one level goes in a group of its own, named after the level.
void PathGroups::OpenLevel(long layer) {
    if (layer < 0 || (inLevel_ && openLayer_ == layer)) return;
    CloseLevel();
    openLayer_ = layer;
    inLevel_ = true;
    const long level = layer + 1; // the host's layer i is the design's level i + 1
    auto name = levelNames_->find(layer);
    const std::string label = name != levelNames_->end() && !name->second.empty()
                                  ? name->second
                                  : "Level " + std::to_string(level);
    *out_ << "<g class=\"level-" << std::to_string(level) << "\" inkscape:label=\""
          << SvgEscaped(label) << "\">\n";
}

void PathGroups::CloseLevel() {
    if (inLevel_) *out_ << "</g>\n";
    inLevel_ = false;
}

std::string SvgEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    return out;
}

} // namespace dgnhost
