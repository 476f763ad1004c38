#include "recorder/core/run_recording.h"

#include "recorder/core/audio_chunk.h"
#include "recorder/core/command_line.h"
#include "recorder/core/self_test_picture.h"

namespace kelo::recorder {
namespace {

// Keeps the media libraries up for the run and shuts them down however it ends, after
// everything opened later has been released.
class MediaSession {
public:
    explicit MediaSession(RecordingPlatform& platform) : platform_(platform) {
        platform_.startMedia();
    }
    ~MediaSession() { platform_.stopMedia(); }
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;

private:
    RecordingPlatform& platform_;
};

}  // namespace

int runRecording(const RecordingRequest& request, RecordingPlatform& platform,
                 MonotonicClock& clock, StatusLines& status,
                 const std::atomic<bool>& stopRequested) {
    platform.checkOutputPath(request.outputPath);
    MediaSession media(platform);

    // Declared in opening order, so that a failure releases them in reverse.
    std::unique_ptr<DisplayCapture> display = platform.openDisplayCapture(request.selfTest);
    const FrameSize size = display->outputSize();
    std::unique_ptr<Mp4Writer> writer = platform.openMp4Writer(request.outputPath, size);
    std::unique_ptr<LiveAudio> audio;
    CapturedAudioSource* microphone = nullptr;
    if (!request.selfTest) {
        audio = platform.openAudio(request.microphone);
        microphone = audio->microphone();
    }
    const auto frameBytes = static_cast<std::uint32_t>(size.width) * size.height * 4;
    AudioChunk chunk{};

    const std::int64_t start = clock.nowNanoseconds();
    status.started(request.microphone);

    std::uint64_t videoSlot = 0;
    std::uint64_t audioFramesWritten = 0;
    for (;;) {
        if (stopRequested.load()) break;
        const std::int64_t elapsed = (clock.nowNanoseconds() - start) / 100;

        if (request.selfTest) {
            if (elapsed >= kSelfTestLength) break;
        } else {
            drainAudioSource(audio->systemAudio().source(), audio->systemAudio());
            if (microphone) drainAudioSource(microphone->source(), *microphone);
        }

        // Video takes the newest picture and skips the slots that passed while the loop
        // was late; no frame is repeated. Slot n starts at exactly n/15 s, and the due test
        // and the slot number share this one rounding, so no slot gets two frames.
        const auto slot = std::uint64_t(elapsed * kVideoFramesPerSecond / kTicksPerSecond);
        if (slot >= videoSlot) {
            if (request.selfTest) {
                paintSelfTestPicture(display->pixels(), size, videoSlot);
            } else {
                display->capture();
            }
            display->flush();
            writer->writeSample(writer->videoStreamIndex(), display->pixels(), frameBytes, elapsed,
                                kVideoSampleDuration);
            videoSlot = slot + 1;
        }

        // Audio writes every chunk that is due, so it stays continuous and in time.
        while (std::int64_t(audioFramesWritten + kChunkFrames) * kTicksPerSecond / kAudioRate <=
               elapsed) {
            if (request.selfTest) {
                fillSelfTestChunk(chunk, audioFramesWritten);
            } else {
                mixLiveChunk(chunk, audio->systemAudio().source(),
                             microphone ? &microphone->source() : nullptr);
            }
            writer->writeSample(writer->audioStreamIndex(), chunk.data(),
                                static_cast<std::uint32_t>(sizeof chunk),
                                std::int64_t(audioFramesWritten) * kTicksPerSecond / kAudioRate,
                                kAudioChunkDuration);
            audioFramesWritten += kChunkFrames;
        }

        clock.sleepFor(kPassPause);
    }

    writer->finalize();
    writer.reset();
    status.finished(videoSlot, audioFramesWritten);
    return 0;
}

int recorderMain(std::span<const NativeString> arguments, RecordingPlatform& platform,
                 MonotonicClock& clock, StatusLines& status,
                 const std::atomic<bool>& stopRequested) {
    const auto commandLine = parseCommandLine(arguments);
    if (!commandLine) return 2;
    try {
        return runRecording(
            {commandLine->outputPath, commandLine->microphone, commandLine->selfTest}, platform,
            clock, status, stopRequested);
    } catch (const Failure& failure) {
        status.failed(failure);
    } catch (...) {
        // Anything else still ends the run with a line the parent can read.
        status.failedOther();
    }
    return 1;
}

}  // namespace kelo::recorder
