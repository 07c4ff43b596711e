// A pass over one model: the master design, a reference attachment or a shared-cell
// instance. A pass is made for its model and destroyed after it; it holds its kind, its
// scale context (under the context of the pass it is nested in), its area state, its pen
// state and the stores of the file it reads (a reference's own, else the design's). While
// it lives it is the reader's current pass, which every handler works in; when it ends,
// the pass around it is current again, with its own areas as they were.
//
//     {
//         CDgnPass pass(*this, DgnPassKind::Instance, sc, *area);
//         ... set up pass.sc, pass.Start(), read and dispatch the model's elements ...
//     }
//
// The line weight last sent is not known on either side of a nested model once it has
// started: the nested model draws into a block of its own, which the host may fold into
// the outer one (a shared cell whose name it has seen), so the first element on each side
// sends its weight again. An area a nested pass leaves open is dropped undrawn (a pass
// that draws its pending rings flushes them before it ends). A raster image is never
// finished across a model's end: when the nested model began an image, none is open after
// it.
#pragma once

#include <cstdint>
#include <memory>

#include "area_state.h"
#include "dgn_records.h"
#include "file_stores.h"
#include "scale_context.h"

class CDgnParser;

enum class DgnPassKind : std::uint8_t { Master, Reference, Instance };

// The pen state of a pass: the weight last sent to its block (-1: none yet), the level
// symbology in force (the design's in the master pass, the attachment's copy in a
// reference pass, the outer model's in an instance), and whether it is an attachment's own.
struct DgnPenState {
    std::int32_t lastWeight = -1;
    DgnLevelSymbology* levelSymbology = nullptr;
    std::uint8_t refLevelSymbology = 0;
};

class CDgnPass {
public:
    // A master pass over the design, with the design's level symbology and stores; it is
    // made current.
    CDgnPass(CDgnParser& parser, DgnLevelSymbology& design, DgnFileStores& designStores,
             DgnAreaState& area);
    // A nested pass inside the current one, its context under parentContext; it is made
    // current, with the area it is given cleared. A reference pass takes the stores of its
    // file (released with it); an instance uses those of the model around it.
    CDgnPass(CDgnParser& parser, DgnPassKind kind, CDgnScaleContext& parentContext,
             DgnAreaState& area, std::unique_ptr<DgnFileStores> fileStores = nullptr);
    ~CDgnPass();
    CDgnPass(const CDgnPass&) = delete;
    CDgnPass& operator=(const CDgnPass&) = delete;

    DgnPassKind Kind() const { return kind_; }
    // A reference pass or an instance: a model inside another one.
    bool Nested() const { return kind_ != DgnPassKind::Master; }
    bool IsReference() const { return kind_ == DgnPassKind::Reference; }
    // Nesting depth: 0 for a master pass.
    unsigned Depth() const { return depth_; }
    // The nested model begins to draw: no weight is known on either side from here on.
    void Start();

    CDgnScaleContext sc;
    DgnAreaState& area;
    DgnPenState pen;
    // The stores of the file the pass reads.
    DgnFileStores* stores;

private:
    void MakeCurrent();

    CDgnParser& parser_;
    CDgnPass* outer_;
    DgnPassKind kind_;
    unsigned depth_ = 0;
    bool started_ = false;
    // The raster image open when the nested model started: one the nested model begins
    // makes the callback let go of it, and none is open after the nested model.
    std::uint32_t rasterBlockAtStart_ = 0;
    // A reference's own copy of the level symbology, which its attachment and its own
    // level symbology element may change.
    DgnLevelSymbology ownSymbology_;
    std::unique_ptr<DgnFileStores> ownStores_;
};
