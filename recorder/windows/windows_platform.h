#pragma once

#include "recorder/core/output_path.h"
#include "recorder/core/recording_platform.h"

namespace kelo::recorder {

// The output path rules in drive-letter form, on the Win32 file system.
class Win32OutputPathProbe final : public OutputPathProbe {
public:
    bool isPlainFolder(const NativeString& folder) override;
    void createNewFile(const NativeString& path) override;
};

// The recorder on Windows: GDI, WASAPI and the Media Foundation sink writer, with COM
// initialised for the thread as multithreaded.
class WindowsPlatform final : public RecordingPlatform {
public:
    void checkOutputPath(const NativeString& path) override;
    void startMedia() override;
    void stopMedia() noexcept override;
    std::unique_ptr<DisplayCapture> openDisplayCapture(bool selfTest) override;
    std::unique_ptr<Mp4Writer> openMp4Writer(const NativeString& path, FrameSize size) override;
    std::unique_ptr<LiveAudio> openAudio(bool microphone) override;

private:
    Win32OutputPathProbe probe_;
};

// The performance counter, with the system timer at 1 ms for as long as the clock lives so
// that the loop's 3 ms pause is not stretched to a whole default timer tick.
class PerformanceCounterClock final : public MonotonicClock {
public:
    PerformanceCounterClock();
    ~PerformanceCounterClock() override;
    std::int64_t nowNanoseconds() override;
    void sleepFor(std::chrono::nanoseconds duration) override;

private:
    std::int64_t frequency_ = 1;
};

}  // namespace kelo::recorder
