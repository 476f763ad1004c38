#pragma once

#include "recorder/core/native_string.h"
#include "recorder/core/recording_platform.h"
#include "recorder/core/status_lines.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>

namespace kelo::recorder {

struct RecordingRequest {
    NativeString outputPath;
    bool microphone = false;
    bool selfTest = false;
};

// Pacing of a run, in 100 ns units unless named otherwise.
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kVideoFramesPerSecond = 15;
inline constexpr std::int64_t kVideoSampleDuration = 666'666;
inline constexpr std::int64_t kAudioRate = 48'000;
inline constexpr std::int64_t kAudioChunkDuration = 100'000;
inline constexpr std::int64_t kSelfTestLength = 20'000'000;
inline constexpr std::chrono::milliseconds kPassPause{3};

// Records until the self-test's two seconds are over or `stopRequested` becomes true, then
// completes the file, writes the finished line and returns 0. Every failure is thrown (a
// Failure or another error) after what the run holds has been released.
int runRecording(const RecordingRequest& request, RecordingPlatform& platform,
                 MonotonicClock& clock, StatusLines& status,
                 const std::atomic<bool>& stopRequested);

// The whole program after its platform set-up: reads the arguments after the program name,
// runs the recording and reports a failure. Returns the exit code: 0 finished, 1 failed,
// 2 usage error (nothing written).
int recorderMain(std::span<const NativeString> arguments, RecordingPlatform& platform,
                 MonotonicClock& clock, StatusLines& status,
                 const std::atomic<bool>& stopRequested);

}  // namespace kelo::recorder
