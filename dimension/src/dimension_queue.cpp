// The deferred queue: dimension elements whose associative points name elements not read
// yet wait as copies until the end of the pass, when the association table is complete.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "dgn_parser.h"

int CDgnParser::DeferDimension(const DgnElementView& e) {
    auto slot = std::find(std::begin(pass_->stores->deferredDimensions),
                          std::end(pass_->stores->deferredDimensions), nullptr);
    if (slot == std::end(pass_->stores->deferredDimensions))
        return 0; // full: the element is dropped
    // A whole element buffer, zero past the element as the pass's own buffer is.
    slot->reset(new (std::nothrow) std::uint8_t[DGN_ELEMENT_BUFFER_BYTES]());
    if (*slot != nullptr)
        std::memcpy(slot->get(), e.Data(),
                    std::min<std::size_t>(e.ByteCount(), DGN_ELEMENT_BUFFER_BYTES));
    return 1;
}

void CDgnParser::FlushDeferredDimensions(CDgnScaleContext& sc) {
    // The copies are taken out first: a drawer whose point still does not resolve queues
    // its element again, and that copy is dropped below rather than drawn a second time.
    std::unique_ptr<std::uint8_t[]> queued[DGN_MAX_DEFERRED_DIMENSIONS];
    std::swap(queued, pass_->stores->deferredDimensions);
    if (!design.showDimensions) return; // hidden ones are dropped, with no pen state sent
    for (const auto& copy : queued) {
        if (copy == nullptr) continue;
        const DgnElementHeader header =
            DgnElementHeader::FromWords(dgn::Word(copy.get()), dgn::Word(copy.get() + 2));
        const unsigned words = std::min(header.TotalWords(), DGN_MAX_ELEMENT_WORDS);
        const DgnElementView e(copy.get(), words, header.TotalWords());
        // Each element brings its own level and pen state, as it would in the pass.
        ApplyElementSymbology(sc, e.Level(), e.Symbology());
        DrawDimensionElement(sc, e);
    }
    for (auto& copy : pass_->stores->deferredDimensions)
        copy.reset();
}
