// Runs dimension elements through the dispatcher and reads back what they drew: lines and
// terminators as the callback received them, and each text as its string and the start of
// its first stroke.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dgn_builder.h"
#include "direct_run.h"
#include "parser_probe.h"

namespace dgntest {

using Calls = std::vector<std::string>;

// Flags of a dimension point: it carries a text, a second text, no witness line.
constexpr std::uint16_t kHasText = 0x0100;
constexpr std::uint16_t kSecondText = 0x0200;
constexpr std::uint16_t kNoWitness = 0x0010;

// A horizontal dimension of the given kind: (0, 0) to (1000, 0), its line 500 above,
// witness offset 50, extension 100, text width 10, minimum leader 50, accuracy 0x82.
inline DimensionSpec HorizontalDimension(std::uint8_t kind) {
    DimensionSpec s;
    s.kind = kind;
    s.points = {PlainPoint(0, 0, 0, 500), PlainPoint(1000, 0)};
    s.witnessOffset = 50;
    s.witnessExtension = 100;
    s.textWidth = 10;
    s.textHeight = 10;
    s.minLeader = 50;
    s.terminatorSize = 20;
    s.accuracy = 0x82;
    return s;
}

// A 2-D run with a chosen number of UORs per master unit.
struct DimensionRun : DirectRun {
    explicit DimensionRun(double uorPerMaster = 1.0, bool is3D = false) : DirectRun(is3D) {
        DgnParserProbe::Design(parser).uorPerMaster = uorPerMaster;
    }
    // Dispatches the element and answers what it drew.
    Calls Draw(const DimensionSpec& spec) {
        cb.ClearCalls();
        Dispatch(Dimension(spec));
        return Picture();
    }
    // The primitives in order, with the strokes of each text replaced by one line
    // `Text "<string>" x,y`, x,y being where its first stroke starts.
    Calls Picture() const {
        Calls out;
        bool inText = false, placed = false;
        for (const auto& call : cb.Calls()) {
            if (call.rfind("BeginText 101 ", 0) == 0) {
                const std::size_t end = call.find('"', 15);
                out.push_back("Text " + call.substr(14, end - 13));
                inText = true;
                placed = false;
            } else if (call.rfind("EndText", 0) == 0) {
                inText = false;
            } else if (inText) {
                if (!placed && call.rfind("DrawLine 101 ", 0) == 0) {
                    int x = 0, y = 0;
                    std::sscanf(call.c_str(), "DrawLine 101 %d %d", &x, &y);
                    out.back() += " " + std::to_string(x) + "," + std::to_string(y);
                    placed = true;
                }
            } else if (call.rfind("Draw", 0) == 0) {
                out.push_back(call);
            }
        }
        return out;
    }
    // Only the texts of Picture().
    Calls Texts() const {
        Calls out;
        for (const auto& line : Picture())
            if (line.rfind("Text ", 0) == 0) out.push_back(line);
        return out;
    }
};

} // namespace dgntest
