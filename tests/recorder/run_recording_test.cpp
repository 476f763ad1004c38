#include "recorder/core/run_recording.h"
#include "recorder/core/audio_chunk.h"
#include "tests/recorder/fake_platform.h"

#include <gtest/gtest.h>

#include <map>

namespace kelo::recorder {
namespace {

using test::FakeClock;
using test::FakePlatform;
using test::WrittenSample;

struct FakeRun {
    FakeClock clock;
    FakePlatform platform{clock};
    std::vector<std::string> lines;
    StatusLines status{[this](std::string_view line) { lines.emplace_back(line); }};
    std::atomic<bool> stop{false};

    int main(std::vector<std::string> arguments) {
        return recorderMain(arguments, platform, clock, status, stop);
    }
    std::vector<WrittenSample> samplesOf(std::uint32_t stream) const {
        std::vector<WrittenSample> out;
        for (const auto& s : platform.log.samples) {
            if (s.stream == stream) out.push_back(s);
        }
        return out;
    }
};

TEST(RunRecording, SelfTestThatKeepsPaceWrites30FramesAnd199Chunks) {
    FakeRun run;
    ASSERT_EQ(run.main({"--output", "/v/a.mp4", "--self-test"}), 0);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[0], startedLine(false));
    EXPECT_EQ(run.lines[1],
              "{\"state\":\"finished\",\"videoFrames\":30,\"audioFrames\":95520}\r\n");

    const auto video = run.samplesOf(0);
    ASSERT_EQ(video.size(), 30u);
    for (std::size_t i = 0; i < video.size(); ++i) {
        // Each frame is stamped with the elapsed time of its pass, the first pass at or
        // after its slot, and holds the whole frame buffer.
        const std::int64_t slotStart = std::int64_t(i) * 10'000'000 / 15;
        EXPECT_GE(video[i].time, slotStart) << i;
        EXPECT_LT(video[i].time, slotStart + 30'000) << i;
        EXPECT_EQ(video[i].time % 30'000, 0) << i;
        EXPECT_EQ(video[i].length, 1280u * 720 * 4);
        EXPECT_EQ(video[i].duration, 666'666);
    }
    EXPECT_EQ(video[0].firstValue, 0x00FF0000u);  // the red band starts at column 0

    const auto audio = run.samplesOf(1);
    ASSERT_EQ(audio.size(), 199u);
    for (std::size_t i = 0; i < audio.size(); ++i) {
        EXPECT_EQ(audio[i].time, std::int64_t(i) * 100'000) << i;
        // Each chunk is written in the first pass by whose time it has been fully due.
        const std::int64_t writtenAt = (audio[i].clockNow - 1'000'000'000) / 100;
        const std::int64_t due = std::int64_t(i + 1) * 100'000;
        EXPECT_GE(writtenAt, due) << i;
        EXPECT_LT(writtenAt, due + 30'000) << i;
        EXPECT_EQ(audio[i].length, 1920u);
        EXPECT_EQ(audio[i].duration, 100'000);
    }
    EXPECT_EQ(run.platform.log.events,
              (std::vector<std::string>{"check /v/a.mp4", "media started", "self-test frame",
                                        "writer 1280x720", "finalized", "writer released",
                                        "display released", "media stopped"}));
}

TEST(RunRecording, AStallOfHalfASecondGivesOneFrameAndFiftyChunksInTheNextPass) {
    FakeRun run;
    run.clock.stalls[100] = 500'000'000 - 3'000'000;  // that pause lasts 0.5 s in all
    ASSERT_EQ(run.main({"--output", "/v/a.mp4", "--self-test"}), 0);

    std::map<std::int64_t, std::pair<int, int>> perPass;  // clock time → video, audio
    for (const auto& s : run.platform.log.samples) {
        auto& counts = perPass[s.clockNow];
        (s.stream == 0 ? counts.first : counts.second) += 1;
    }
    const std::int64_t afterStall = 1'000'000'000 + 100 * 3'000'000 + 500'000'000;
    ASSERT_TRUE(perPass.count(afterStall));
    EXPECT_EQ(perPass[afterStall], std::make_pair(1, 50));
    // The skipped slots are not written; the finished line counts slots up to the end.
    EXPECT_LT(run.samplesOf(0).size(), 30u);
    EXPECT_EQ(run.samplesOf(1).size(), 199u);
    EXPECT_EQ(run.lines.back(),
              "{\"state\":\"finished\",\"videoFrames\":30,\"audioFrames\":95520}\r\n");
}

TEST(RunRecording, PassesJustBeforeASlotStartsWriteNoSecondFrameInTheSlotBefore) {
    // Slot 1 starts at 666,666.7 ticks and slot 2 at 1,333,333.3: the second and fourth
    // passes land on the tick just before, in a slot whose frame is already written.
    FakeRun run;
    run.clock.stalls[0] = 66'666'600 - 3'000'000;
    run.clock.stalls[2] = 133'333'300 - 69'666'600 - 3'000'000;
    ASSERT_EQ(run.main({"--output", "/v/a.mp4", "--self-test"}), 0);

    const auto video = run.samplesOf(0);
    ASSERT_GE(video.size(), 3u);
    EXPECT_EQ(video[0].time, 0);
    EXPECT_EQ(video[1].time, 696'666);
    EXPECT_EQ(video[2].time, 1'363'333);
    for (std::size_t i = 1; i < video.size(); ++i) {
        EXPECT_LT(video[i - 1].time * 15 / 10'000'000, video[i].time * 15 / 10'000'000) << i;
    }
    EXPECT_EQ(run.lines.back(),
              "{\"state\":\"finished\",\"videoFrames\":30,\"audioFrames\":95520}\r\n");
}

TEST(RunRecording, LiveRunMixesBothSourcesUntilStopIsRequested) {
    for (bool microphone : {false, true}) {
        FakeRun run;
        run.clock.onPass = [&](int pass) {
            if (pass == 400) run.stop = true;
        };
        std::vector<std::string> arguments = {"--output", "/v/live.mp4"};
        if (microphone) arguments.push_back("--microphone");
        ASSERT_EQ(run.main(arguments), 0) << microphone;
        ASSERT_EQ(run.lines.size(), 2u);
        EXPECT_EQ(run.lines[0], startedLine(microphone));
        // 400 passes of 3 ms: 1.2 s, so slots 0 to 17 and 119 whole chunks (1.197 s).
        EXPECT_EQ(run.lines[1],
                  "{\"state\":\"finished\",\"videoFrames\":18,\"audioFrames\":57120}\r\n");

        const auto video = run.samplesOf(0);
        ASSERT_EQ(video.size(), 18u);
        EXPECT_EQ(video.front().length, 1280u * 534 * 4);
        EXPECT_EQ(video.back().firstValue, 18u);  // a fresh capture for every frame

        const std::int16_t expected = toPcm16(microphone ? 0.75f : 0.25f);
        for (const auto& chunk : run.samplesOf(1)) {
            for (std::int16_t value : chunk.audio) ASSERT_EQ(value, expected);
        }

        // The system audio is drained before the microphone in every pass.
        const auto& events = run.platform.log.events;
        const auto firstDrain = std::find(events.begin(), events.end(), "drain system");
        ASSERT_NE(firstDrain, events.end());
        if (microphone) {
            EXPECT_EQ(*(firstDrain + 1), "drain microphone");
            EXPECT_TRUE(run.platform.log.has("audio with microphone"));
        } else {
            EXPECT_FALSE(run.platform.log.has("drain microphone"));
        }
        // Audio goes before the display and writer are released, and media last.
        EXPECT_EQ(std::vector<std::string>(events.end() - 5, events.end()),
                  (std::vector<std::string>{"finalized", "writer released", "audio released",
                                            "display released", "media stopped"}));
    }
}

TEST(RunRecording, AStopRequestedBeforeTheFirstPassStillFinishesTheFile) {
    FakeRun run;
    run.stop = true;
    ASSERT_EQ(run.main({"--output", "/v/a.mp4"}), 0);
    EXPECT_EQ(run.lines.back(), "{\"state\":\"finished\",\"videoFrames\":0,\"audioFrames\":0}\r\n");
    EXPECT_TRUE(run.platform.log.has("finalized"));
}

TEST(RunRecording, FailuresReleaseWhatTheRunHoldsAndPrintTheFailedLine) {
    const std::string failed = "{\"state\":\"failed\",\"stage\":\"";
    const struct {
        const char* step;
        bool notAFailure;
        const char* line;
        bool started;
        std::vector<std::string> released;  // the last events, in order
    } cases[] = {
        {"check",
         false,
         "local_output_path\",\"code\":\"0x80004005\"}\r\n",
         false,
         {"check /v/a.mp4"}},
        {"start media",
         false,
         "media_foundation\",\"code\":\"0x80004005\"}\r\n",
         false,
         {"check /v/a.mp4"}},
        {"display",
         false,
         "display_unavailable\",\"code\":\"0x80004005\"}\r\n",
         false,
         {"media started", "media stopped"}},
        {"writer",
         false,
         "mp4_file\",\"code\":\"0x80004005\"}\r\n",
         false,
         {"display", "display released", "media stopped"}},
        {"audio",
         false,
         "audio_devices\",\"code\":\"0x80004005\"}\r\n",
         false,
         {"writer 1280x534", "writer released", "display released", "media stopped"}},
        {"capture",
         false,
         "display_capture\",\"code\":\"0x80004005\"}\r\n",
         true,
         {"audio released", "writer released", "display released", "media stopped"}},
        {"audio sample",
         false,
         "encoder_write\",\"code\":\"0x80004005\"}\r\n",
         true,
         {"audio released", "writer released", "display released", "media stopped"}},
        {"finalize",
         false,
         "mp4_finalize\",\"code\":\"0x80004005\"}\r\n",
         true,
         {"audio released", "writer released", "display released", "media stopped"}},
        {"video sample",
         true,
         "local_recorder\"}\r\n",
         true,
         {"audio released", "writer released", "display released", "media stopped"}},
    };
    for (const auto& c : cases) {
        FakeRun run;
        run.platform.fail = {c.step, c.notAFailure};
        run.clock.onPass = [&](int pass) {
            if (pass == 50) run.stop = true;
        };
        EXPECT_EQ(run.main({"--output", "/v/a.mp4"}), 1) << c.step;
        std::vector<std::string> expected;
        if (c.started) expected.push_back(startedLine(false));
        expected.push_back(failed + c.line);
        EXPECT_EQ(run.lines, expected) << c.step;
        const auto& events = run.platform.log.events;
        ASSERT_GE(events.size(), c.released.size()) << c.step;
        EXPECT_EQ(std::vector<std::string>(events.end() - c.released.size(), events.end()),
                  c.released)
            << c.step;
        EXPECT_FALSE(run.platform.log.has("finalized")) << c.step;
    }
}

TEST(RunRecording, UsageErrorsExitWith2BeforeAnythingIsTouched) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"--output"},
                                                      {"--self-test"},
                                                      {"--output", "/v/a.mp4", "--verbose"}}) {
        FakeRun run;
        EXPECT_EQ(run.main(arguments), 2);
        EXPECT_TRUE(run.lines.empty());
        EXPECT_TRUE(run.platform.log.events.empty());
    }
}

}  // namespace
}  // namespace kelo::recorder
