#pragma once

#include "platform/core/clock.h"

#include <memory>
#include <optional>
#include <vector>

namespace kelo::test {

// A clock that moves only when a test says so. Scheduled calls run in deadline order as
// advance() passes their time; the event loop runs after each one so that coroutines woken
// by it can schedule further calls within the same advance.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));

    QDateTime now() const override;
    milliseconds monotonic() const override { return elapsed_; }
    std::unique_ptr<ClockTimer> schedule(milliseconds delay, std::function<void()> fn) override;

    void advance(milliseconds by);
    // Number of scheduled calls that have neither run nor been cancelled.
    int pendingCount() const;
    // How long until the next of them is due; none when there is none.
    std::optional<milliseconds> nextDueIn() const;

private:
    struct Entry {
        milliseconds due;
        quint64 order;
        std::function<void()> fn;
        bool cancelled = false;
    };
    class Handle;

    QDateTime start_;
    milliseconds elapsed_{0};
    quint64 nextOrder_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace kelo::test
