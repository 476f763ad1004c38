#pragma once

#include "platform/core/shared_promise.h"

#include <qcoro/qcorotask.h>

#include <any>
#include <optional>

namespace kelo {

// The typed result of a page or dialog that completes `done` with an untyped value: none
// when it closed without one.
template <typename T>
QCoro::Task<std::optional<T>> awaitPageResult(SharedPromise<std::any> done) {
    std::any result = co_await done;
    if (!result.has_value()) co_return std::nullopt;
    co_return std::any_cast<T>(std::move(result));
}

}  // namespace kelo
