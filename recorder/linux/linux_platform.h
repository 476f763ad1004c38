#pragma once

#include "recorder/core/output_path.h"
#include "recorder/core/recording_platform.h"

namespace kelo::recorder {

// The output path rules in POSIX form on the real file system. The file is created with
// O_CREAT | O_EXCL and its descriptor kept for the writer.
class PosixOutputPathProbe final : public OutputPathProbe {
public:
    ~PosixOutputPathProbe() override;
    bool isPlainFolder(const NativeString& folder) override;
    void createNewFile(const NativeString& path) override;
    // The descriptor of the created file, handed over to the caller; -1 when none.
    int takeFile();

private:
    int fd_ = -1;
};

// The recorder on Linux: the X screen, PulseAudio and the FFmpeg libraries.
class LinuxPlatform final : public RecordingPlatform {
public:
    void checkOutputPath(const NativeString& path) override;
    void startMedia() override;
    void stopMedia() noexcept override {}
    std::unique_ptr<DisplayCapture> openDisplayCapture(bool selfTest) override;
    std::unique_ptr<Mp4Writer> openMp4Writer(const NativeString& path, FrameSize size) override;
    std::unique_ptr<LiveAudio> openAudio(bool microphone) override;

private:
    PosixOutputPathProbe probe_;
};

// CLOCK_MONOTONIC.
class PosixMonotonicClock final : public MonotonicClock {
public:
    std::int64_t nowNanoseconds() override;
    void sleepFor(std::chrono::nanoseconds duration) override;
};

}  // namespace kelo::recorder
