#pragma once

#include "recorder/core/display_scaling.h"

#include <cstdint>
#include <memory>

namespace kelo::recorder {

// A frame's pixels in memory aligned for the SIMD paths of the scaler and converter.
class FrameBuffer {
public:
    // Throws Failure "display_buffer" when the memory cannot be had.
    explicit FrameBuffer(FrameSize size);

    FrameSize size() const { return size_; }
    std::uint32_t* pixels() { return pixels_.get(); }
    // The row shown at the top of the picture and the step to the next one below it: the
    // rows lie bottom-up, as in a bitmap.
    std::uint8_t* topRow() {
        return reinterpret_cast<std::uint8_t*>(pixels_.get()) +
               std::size_t(size_.height - 1) * stride();
    }
    int topDownStride() const { return -stride(); }

private:
    int stride() const { return size_.width * 4; }

    struct Free {
        void operator()(std::uint32_t* p) const;
    };
    FrameSize size_;
    std::unique_ptr<std::uint32_t, Free> pixels_;
};

}  // namespace kelo::recorder
