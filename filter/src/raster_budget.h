// The raster budget of one load: the pixel bytes the load may make, shared by the design's
// raster images and the raster files it attaches. A raster image spends the bytes of its
// storage when its first row arrives; an attached raster file spends the bytes of its image
// each time it is placed. What is spent stays spent until the load ends, whatever is
// released on the way, so that the budget bounds the work of a load and not only what it
// holds at one time. It grows with the bytes of the design read so far, from a floor no
// real design comes near; the rasters left out at the budget are counted for the node.
#pragma once

#include <algorithm>
#include <cstdint>

class RasterBudget {
public:
    // 256 MiB, or 4 bytes per byte of the design read, whichever is more.
    static constexpr std::uint64_t kFloor = std::uint64_t{256} << 20;
    static constexpr std::uint64_t kPerDesignByte = 4;

    // The design has been read up to `designBytes`.
    void Grow(std::uint64_t designBytes) {
        limit_ = std::max(limit_, designBytes * kPerDesignByte);
    }
    // Spends `bytes` when they fit in what is left; false, spending nothing, otherwise.
    bool Take(std::uint64_t bytes) {
        if (bytes > limit_ - made_) return false;
        made_ += bytes;
        return true;
    }
    // Bytes taken for something the host then failed to make.
    void GiveBack(std::uint64_t bytes) { made_ -= std::min(bytes, made_); }
    // Bytes already made though they did not fit: nothing is left.
    void UseUp() { made_ = limit_; }
    bool UsedUp() const { return made_ >= limit_; }
    std::uint64_t Limit() const { return limit_; }
    std::uint64_t Made() const { return made_; }
    // A smaller limit than the floor, for a caller that must stay smaller.
    void SetLimit(std::uint64_t limit) { limit_ = std::max(limit, made_); }

    // The design's raster images and the attachments of raster files left out at the
    // budget.
    void RasterLeftOut() { Count(&rastersLeftOut_); }
    void AttachmentLeftOut() { Count(&attachmentsLeftOut_); }
    std::uint32_t RastersLeftOut() const { return rastersLeftOut_; }
    std::uint32_t AttachmentsLeftOut() const { return attachmentsLeftOut_; }

private:
    static void Count(std::uint32_t* n) {
        if (*n < UINT32_MAX) ++*n;
    }

    std::uint64_t limit_ = kFloor;
    std::uint64_t made_ = 0;
    std::uint32_t rastersLeftOut_ = 0;
    std::uint32_t attachmentsLeftOut_ = 0;
};
