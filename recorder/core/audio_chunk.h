#pragma once

#include "recorder/core/audio_source.h"

#include <array>
#include <cstdint>

namespace kelo::recorder {

// One encoded audio step: 480 stereo frames (10 ms at 48 kHz), left and right interleaved.
inline constexpr std::uint32_t kChunkFrames = 480;
using AudioChunk = std::array<std::int16_t, kChunkFrames * 2>;

// Full scale is ±1: clamped, scaled by 32,767 and truncated toward zero.
std::int16_t toPcm16(float value);

// The next chunk of a live run: per sample the microphone's front value (when it is used)
// plus the system audio's, each silence when its queue is empty, clipped at full scale.
void mixLiveChunk(AudioChunk& chunk, AudioSource& systemAudio, AudioSource* microphone);

// The self-test tone, 440 Hz at a tenth of full scale on both channels, for the chunk whose
// first frame is number `firstFrame` of the run.
void fillSelfTestChunk(AudioChunk& chunk, std::uint64_t firstFrame);

}  // namespace kelo::recorder
