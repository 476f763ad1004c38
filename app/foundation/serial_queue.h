#pragma once

#include "platform/core/shared_promise.h"

#include <qcoro/qcorotask.h>

#include <utility>

namespace kelo {

// Runs asynchronous actions one after another, in call order. A failed action fails only
// its own caller; the queue goes on with the next one.
class SerialQueue {
public:
    SerialQueue() { tail_.setValue(); }

    // `action` returns a QCoro::Task<T>; the result is that task's value or failure, once
    // every action queued before it has finished.
    template <typename Action>
    auto run(Action action) -> decltype(action()) {
        SharedPromise<void> previous = tail_;
        SharedPromise<void> mine;
        tail_ = mine;
        // Hands the turn on however the action ends, failure included.
        struct Release {
            SharedPromise<void> turn;
            ~Release() { turn.setValue(); }
        } release{mine};
        co_await previous;
        co_return co_await action();
    }

    // Completes once every action queued so far has finished.
    QCoro::Task<void> drain() {
        SharedPromise<void> last = tail_;
        co_await last;
    }

private:
    SharedPromise<void> tail_;
};

}  // namespace kelo
