// Runs a whole master pass over builder designs and picks out what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dgn/dgn_api.h"
#include "dgn_builder.h"
#include "recording_callback.h"

namespace dgntest {

struct PassRun {
    RecordingCallback cb;
    std::uint32_t parser = 0;
    DgnHandle file = 0;
    HRESULT read = E_FAIL;

    // Without options, DgnSetOptions is not called: the parser reads with its defaults.
    explicit PassRun(const std::vector<std::uint8_t>& bytes,
                     std::optional<std::uint32_t> options = 0) {
        EXPECT_EQ(DgnCreateParser(&cb, &parser), S_OK);
        file = cb.AddFile(bytes);
        DgnOpenDesign(parser, file);
        cb.FileOf(file).pos = 0;
        if (options) DgnSetOptions(parser, *options);
        read = DgnReadDesign(parser, file, nullptr);
    }
    explicit PassRun(const Design& design, std::optional<std::uint32_t> options = 0)
        : PassRun(design.ToBytes(), options) {}
    ~PassRun() { DgnDestroyParser(parser); }
    PassRun(const PassRun&) = delete;
    PassRun& operator=(const PassRun&) = delete;

    // The primitives, text brackets and fill colours, in order: what an element drew,
    // without the pen state every element sends.
    std::vector<std::string> Drawn() const {
        std::vector<std::string> out;
        for (const auto& call : cb.Calls())
            if (call.rfind("Draw", 0) == 0 || call.rfind("BeginText", 0) == 0 ||
                call.rfind("EndText", 0) == 0 || call.rfind("SetFillColor", 0) == 0)
                out.push_back(call);
        return out;
    }
    // The calls after the first one that starts with `prefix` (all calls when none does).
    std::vector<std::string> From(const std::string& prefix) const {
        const auto& calls = cb.Calls();
        std::size_t i = 0;
        while (i < calls.size() && calls[i].rfind(prefix, 0) != 0)
            ++i;
        if (i == calls.size()) i = 0;
        return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(i),
                                        calls.end());
    }
};

// A 2-D or 3-D design: the header, then the given elements.
inline Design DesignOf(bool is3D, const std::vector<Element>& elements) {
    HeaderOptions options;
    options.is3D = is3D;
    Design d;
    d.Add(DesignHeader(options));
    for (const auto& e : elements)
        d.Add(e);
    return d;
}
inline Design Design2D(const std::vector<Element>& elements) {
    return DesignOf(false, elements);
}
inline Design Design3D(const std::vector<Element>& elements) {
    return DesignOf(true, elements);
}

using Calls = std::vector<std::string>;

} // namespace dgntest
