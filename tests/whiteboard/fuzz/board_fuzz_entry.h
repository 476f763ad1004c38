#pragma once

#include <cstddef>
#include <cstdint>

namespace kelo::fuzz {

// Feeds one input, as arbitrary bytes, to the board file reader, the op reader and the
// meeting board frame decoder (as a watcher and as the host). Readers may refuse it only
// with their own errors; a board that is read must survive encode -> parse -> encode byte
// for byte. A broken rule throws std::logic_error.
void feedBoardInput(const std::uint8_t* data, std::size_t size);

}  // namespace kelo::fuzz
