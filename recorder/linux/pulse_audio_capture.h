#pragma once

#include "recorder/core/recording_platform.h"

#include <memory>

namespace kelo::recorder {

// What the default PulseAudio sink plays (its monitor) and, when asked, the default source,
// each read in the device's own format and converted by AudioSource. Both are started when
// this returns. Throws Failure with the audio stages.
std::unique_ptr<LiveAudio> openPulseAudio(bool microphone);

}  // namespace kelo::recorder
