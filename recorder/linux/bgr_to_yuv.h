#pragma once

#include "recorder/core/display_scaling.h"

#include <cstdint>

namespace kelo::recorder {

// Converts a 32-bit BGR picture to 4:2:0 YUV in BT.601 studio range, each chroma sample the
// mean of the two-by-two pixels it stands for. `top` is the picture's top row and `stride`
// the step to the row below (negative for rows that lie bottom-up).
void convertBgrToYuv420(const std::uint8_t* top, int stride, FrameSize size,
                        std::uint8_t* const planes[3], const int linesizes[3]);

}  // namespace kelo::recorder
