// Making a pass current, and the pass around it current again when it ends.
#include "pass.h"

#include <utility>

#include "dgn_parser.h"

CDgnPass::CDgnPass(CDgnParser& parser, DgnLevelSymbology& design, DgnFileStores& designStores,
                   DgnAreaState& passArea)
    : sc(nullptr), area(passArea), stores(&designStores), parser_(parser), outer_(parser.pass_),
      kind_(DgnPassKind::Master) {
    // Held by pointer, not copied: changes made through the pen reach the design's table, which
    // must outlive the pass.
    pen.levelSymbology = &design;
    MakeCurrent();
}

// A pass must already be current, since its stores, depth and pen are read here without a null
// test.
CDgnPass::CDgnPass(CDgnParser& parser, DgnPassKind kind, CDgnScaleContext& parentContext,
                   DgnAreaState& passArea, std::unique_ptr<DgnFileStores> fileStores)
    : sc(&parentContext), area(passArea), stores(parser.pass_->stores), parser_(parser),
      outer_(parser.pass_), kind_(kind), depth_(parser.pass_->depth_ + 1),
      ownStores_(std::move(fileStores)) {
    if (ownStores_) stores = ownStores_.get();
    area.Clear();
    pen.refLevelSymbology = outer_->pen.refLevelSymbology;
    if (kind == DgnPassKind::Reference) {
        // Copied so that the reference's changes never reach the model around it.
        ownSymbology_ = *outer_->pen.levelSymbology;
        pen.levelSymbology = &ownSymbology_;
    } else {
        pen.levelSymbology = outer_->pen.levelSymbology; // an instance only reads it
    }
    MakeCurrent();
}

// Kept apart from construction so that a pass given up before drawing leaves the outer weight and
// raster image alone.
void CDgnPass::Start() {
    started_ = true;
    rasterBlockAtStart_ = parser_.image.block;
    pen.lastWeight = -1;
    if (outer_ != nullptr) outer_->pen.lastWeight = -1;
}

// The three pointers move together, so passes must end in the reverse order of their making.
void CDgnPass::MakeCurrent() {
    parser_.pass_ = this;
    parser_.area = &area;
    parser_.pen = &pen;
}

CDgnPass::~CDgnPass() {
    if (outer_ != nullptr)
        outer_->MakeCurrent();
    else
        parser_.pass_ = nullptr;
    if (!started_ || outer_ == nullptr) return;
    outer_->pen.lastWeight = -1;
    // An unchanged handle means the outer image is still open and can take more rows; if 7 became
    // 9, it is set to 0.
    if (parser_.image.block != rasterBlockAtStart_) parser_.image.block = 0;
}
