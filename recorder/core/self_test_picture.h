#pragma once

#include "recorder/core/display_scaling.h"

#include <cstdint>

namespace kelo::recorder {

// Paints the self-test picture for video slot `slot` into a frame buffer of `size` pixels
// (rows as they lie in memory): an 80-pixel red band that moves one band to the right per
// slot and wraps after 16, on green in the first half of the rows and blue in the second.
void paintSelfTestPicture(std::uint32_t* pixels, FrameSize size, std::uint64_t slot);

}  // namespace kelo::recorder
