#include "recorder/core/stop_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace kelo::recorder {
namespace {

// A parent's pipe as the reads see it: each write arrives as one piece (split where a read
// asks for less), then the end of input or a read error.
class ScriptedInput {
public:
    enum class Then { end, error, nothing };

    ScriptedInput(std::vector<std::string> writes, Then then)
        : pending_(writes.begin(), writes.end()), then_(then) {}

    std::ptrdiff_t read(char* buffer, std::size_t size) {
        ++reads_;
        if (pending_.empty()) {
            if (then_ == Then::nothing) {
                // The parent would still be holding its end open: this read would block.
                ADD_FAILURE() << "read past what the parent wrote";
                return -1;
            }
            return then_ == Then::end ? 0 : -1;
        }
        std::string& piece = pending_.front();
        const std::size_t n = std::min(size, piece.size());
        std::memcpy(buffer, piece.data(), n);
        delivered_.append(piece, 0, n);
        piece.erase(0, n);
        if (piece.empty()) pending_.pop_front();
        return std::ptrdiff_t(n);
    }

    int reads() const { return reads_; }
    const std::string& delivered() const { return delivered_; }

private:
    std::deque<std::string> pending_;
    Then then_;
    int reads_ = 0;
    std::string delivered_;
};

using Then = ScriptedInput::Then;

TEST(StopInput, ReturnsAtTheFirstLineEndTheEndOfInputOrAReadError) {
    const struct {
        std::vector<std::string> writes;
        Then then;
        int reads;
    } cases[] = {
        {{"\n"}, Then::nothing, 1},
        {{"stop\n"}, Then::nothing, 1},
        {{"stop\r\n"}, Then::nothing, 1},
        {{"st", "op", "\n"}, Then::nothing, 3},
        {{"one\ntwo\n", "three\n"}, Then::nothing, 1},
        {{"x", "\n", "after"}, Then::nothing, 2},
        {{}, Then::end, 1},
        {{"no line end"}, Then::end, 2},
        {{"a", "b"}, Then::end, 3},
        {{}, Then::error, 1},
        {{"partial"}, Then::error, 2},
    };
    for (const auto& c : cases) {
        ScriptedInput input(c.writes, c.then);
        waitForStopInput([&](char* buffer, std::size_t size) { return input.read(buffer, size); });
        EXPECT_EQ(input.reads(), c.reads) << ::testing::PrintToString(c.writes);
    }
}

TEST(StopInput, FindsALineEndBeyondWhatOneReadTakes) {
    const std::string line = std::string(5000, 'a') + "\n";
    ScriptedInput input({line + "rest"}, Then::nothing);
    waitForStopInput([&](char* buffer, std::size_t size) { return input.read(buffer, size); });
    EXPECT_GT(input.reads(), 1);
    // Not before the read that brought the line end; a read after it would fail above.
    EXPECT_GE(input.delivered().size(), line.size());
}

}  // namespace
}  // namespace kelo::recorder
