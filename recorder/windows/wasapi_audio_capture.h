#pragma once

#include "recorder/core/recording_platform.h"

#include <memory>

namespace kelo::recorder {

// Loopback capture of the default playback device and, when asked, capture of the default
// recording device, each through a shared-mode WASAPI client; both started when this
// returns. Throws Failure with the audio stages.
std::unique_ptr<LiveAudio> openWasapiAudio(bool microphone);

}  // namespace kelo::recorder
