#pragma once

#include "recorder/core/recording_platform.h"

#include <memory>

namespace kelo::recorder {

// An MP4 file with H.264 video (libx264, 1,600,000 bit/s, 15 frames per second) and AAC
// audio (48 kHz stereo), written through `fd`, which the writer takes over. Throws Failure
// with the writer's stages.
std::unique_ptr<Mp4Writer> openFfmpegMp4Writer(int fd, FrameSize size);

}  // namespace kelo::recorder
