#pragma once

#include "recorder/core/failure.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kelo::recorder {

// The progress lines a parent process reads from standard output, each a compact JSON
// object ended by CR LF.
std::string startedLine(bool microphone);
std::string finishedLine(std::uint64_t videoFrames, std::uint64_t audioFrames);
std::string failedLine(const Failure& failure);
// For an error that is not a Failure.
std::string otherFailedLine();

// Writes the lines of one process through `sink`, which must deliver them at once (no
// buffering). A process announces one start and one end, so later calls of either kind are
// dropped.
class StatusLines {
public:
    using Sink = std::function<void(std::string_view)>;
    explicit StatusLines(Sink sink) : sink_(std::move(sink)) {}

    void started(bool microphone);
    void finished(std::uint64_t videoFrames, std::uint64_t audioFrames);
    void failed(const Failure& failure);
    void failedOther();

private:
    void end(const std::string& line);

    Sink sink_;
    bool startedWritten_ = false;
    bool endWritten_ = false;
};

}  // namespace kelo::recorder
