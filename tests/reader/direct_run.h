// Feeds elements one by one to the dispatcher of a parser, as the master pass does, with a
// scale context the test sets up (3-D, hidden levels, a parent).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dgn_builder.h"
#include "dgn_parser.h"
#include "recording_callback.h"

namespace dgntest {

struct DirectRun {
    RecordingCallback cb;
    CDgnParser parser;
    CDgnScaleContext sc{nullptr};
    DgnElementBuffer buffer;
    int words = 0;

    explicit DirectRun(bool is3D = false) {
        parser.SetCallback(&cb);
        parser.ResetForFile();
        sc.callback = &cb;
        sc.is3D = is3D ? 1 : 0;
        cb.BeginBlock(&sc.block, 1, "Master", nullptr);
        cb.ClearCalls();
    }

    // The element in the buffer, as ReadElement leaves it; its view.
    DgnElementView Load(const Element& element) {
        const std::vector<std::uint8_t> bytes = element.ToBytes();
        std::fill(std::begin(buffer.bytes), std::end(buffer.bytes), std::uint8_t{0});
        std::copy(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 8192),
                  buffer.bytes);
        words = static_cast<int>(bytes.size() / 2);
        return buffer.View(words);
    }
    // Pen state and dispatch of one element; the dispatcher's result.
    int Dispatch(const Element& element) {
        const DgnElementView e = Load(element);
        parser.ApplyElementSymbology(sc, e.Level(), e.Symbology());
        return parser.DispatchElement(sc, buffer, words);
    }
    void DispatchAll(const std::vector<Element>& elements) {
        for (const auto& e : elements)
            Dispatch(e);
    }
    // A cell or complex header followed by its components, as Design::AddGroup lays them
    // out; the header may claim `extraWords` more than the components hold.
    void DispatchGroup(Element header, std::vector<Element> components,
                       std::uint32_t extraWords = 0) {
        std::uint32_t words = extraWords;
        for (const auto& c : components)
            words += static_cast<std::uint32_t>(c.WordCount());
        Dispatch(header.ComponentWords(words));
        for (auto& c : components)
            Dispatch(c.Complex());
    }

    std::vector<std::string> Drawn() const {
        std::vector<std::string> out;
        for (const auto& call : cb.Calls())
            if (call.rfind("Draw", 0) == 0 || call.rfind("SetFillColor", 0) == 0)
                out.push_back(call);
        return out;
    }
};

} // namespace dgntest
