#pragma once

#include "recorder/core/audio_source.h"
#include "recorder/core/display_scaling.h"
#include "recorder/core/native_string.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace kelo::recorder {

// The frame buffer of a run and, in a live run, the screen it is copied from.
class DisplayCapture {
public:
    virtual ~DisplayCapture() = default;
    virtual FrameSize outputSize() const = 0;
    // outputSize() pixels, each 0x00RRGGBB (blue in the lowest byte), rows bottom-up and
    // without padding.
    virtual std::uint32_t* pixels() = 0;
    // Copies the screen into the frame buffer, scaled (live run). Throws Failure.
    virtual void capture() = 0;
    // Completes any drawing still under way, so that the pixels can be read.
    virtual void flush() = 0;
};

// The MP4 file of a run: H.264 video and AAC audio. Times and durations are in 100 ns.
class Mp4Writer {
public:
    virtual ~Mp4Writer() = default;
    virtual std::uint32_t videoStreamIndex() const = 0;
    virtual std::uint32_t audioStreamIndex() const = 0;
    // A video sample is a whole frame buffer; an audio sample is 16-bit stereo PCM at 48 kHz.
    virtual void writeSample(std::uint32_t streamIndex, const void* bytes, std::uint32_t length,
                             std::int64_t time, std::int64_t duration) = 0;
    // Completes the file ("mp4_finalize"). A writer released without it leaves the file
    // unfinished.
    virtual void finalize() = 0;
};

// A capture device with its converted samples.
class CapturedAudioSource : public AudioPacketReader {
public:
    virtual AudioSource& source() = 0;
};

// The started audio devices of a live run; releasing it stops them.
class LiveAudio {
public:
    virtual ~LiveAudio() = default;
    virtual CapturedAudioSource& systemAudio() = 0;
    // Null unless the microphone is recorded.
    virtual CapturedAudioSource* microphone() = 0;
};

// What a run asks of the operating system. Every call throws Failure with its stage.
class RecordingPlatform {
public:
    virtual ~RecordingPlatform() = default;
    // Checks the output path and creates the file, new and empty.
    virtual void checkOutputPath(const NativeString& path) = 0;
    // The media libraries of the run, shut down again by stopMedia().
    virtual void startMedia() = 0;
    virtual void stopMedia() noexcept = 0;
    // In the self-test run a 1280 × 720 frame buffer without a screen.
    virtual std::unique_ptr<DisplayCapture> openDisplayCapture(bool selfTest) = 0;
    virtual std::unique_ptr<Mp4Writer> openMp4Writer(const NativeString& path, FrameSize size) = 0;
    // Opens the system audio and, when asked, the microphone, and starts them.
    virtual std::unique_ptr<LiveAudio> openAudio(bool microphone) = 0;
};

// The one clock a run paces itself by.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual std::int64_t nowNanoseconds() = 0;
    virtual void sleepFor(std::chrono::nanoseconds duration) = 0;
};

}  // namespace kelo::recorder
