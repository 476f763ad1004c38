#pragma once

#include "recorder/core/recording_platform.h"

#include <memory>

namespace kelo::recorder {

// The frame buffer of the self-test run: 1280 × 720, no screen behind it.
std::unique_ptr<DisplayCapture> openSelfTestFrame();

// The primary display of the X screen that DISPLAY names (its primary monitor where RandR
// tells, else the whole screen), read with MIT-SHM where the server offers it and with plain
// image requests otherwise, and scaled into the frame buffer. Throws Failure.
std::unique_ptr<DisplayCapture> openX11DisplayCapture();

}  // namespace kelo::recorder
