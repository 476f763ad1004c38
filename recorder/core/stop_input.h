#pragma once

#include <cstddef>
#include <functional>

namespace kelo::recorder {

// One blocking read of standard input into `buffer`: the number of bytes read, 0 at the end
// of input, below 0 when the input cannot be read any more. A read that a signal cut short
// is retried by the caller's function, not reported.
using ReadStandardInput = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

// Returns once a parent that holds the other end of the recorder's standard input has asked
// the run to end: with a whole line, by closing its end (also by ending without closing it),
// or by leaving an input that fails to read. Bytes without a line end yet ask nothing, so a
// line that arrives in pieces stops the run only when it is complete.
void waitForStopInput(const ReadStandardInput& read);

}  // namespace kelo::recorder
