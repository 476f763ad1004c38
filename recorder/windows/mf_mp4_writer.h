#pragma once

#include "recorder/core/native_string.h"
#include "recorder/core/recording_platform.h"

#include <memory>

namespace kelo::recorder {

// A Media Foundation sink writer for the MP4 file at `path`: H.264 video from RGB32 frames
// and AAC audio from 16-bit PCM, ready for samples. Throws Failure with the writer's stages.
std::unique_ptr<Mp4Writer> openMfMp4Writer(const NativeString& path, FrameSize size);

}  // namespace kelo::recorder
