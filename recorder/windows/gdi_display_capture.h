#pragma once

#include "recorder/core/recording_platform.h"

#include <memory>

namespace kelo::recorder {

// The primary display copied with GDI into a 32-bit bottom-up DIB section, scaled down to
// fit 1280 × 720 (the self-test run keeps 1280 × 720 and never reads the display size).
std::unique_ptr<DisplayCapture> openGdiDisplayCapture(bool selfTest);

}  // namespace kelo::recorder
