#pragma once

#include "app/foundation/json.h"
#include "app/whiteboard/whiteboard_board.h"

#include <optional>

namespace kelo {

inline constexpr std::size_t kMaxBoardOps = 300;

// A checked op list: every op rebuilt from canonical maps with its keys in order
// ({"op": "put", "object", "expected"} or {"op": "delete", "id", "expected"}). Nothing
// when any op is malformed, there are more than 300, or two ops name the same object.
std::optional<Json> parseBoardOps(const Json& value);

// The board after the ops, or nothing when an op's "expected" does not match the object
// as it is now, the ops are invalid, or the result breaks the board limits. A failing op
// fails the whole list.
std::optional<WhiteboardBoard> applyBoardOps(const WhiteboardBoard& board, const Json& ops);

// The ops that turn `from` into `to`: deletes in `from`'s order, then puts in `to`'s
// order. Order alone is no change; stacking travels in "zIndex".
Json diffBoards(const WhiteboardBoard& from, const WhiteboardBoard& to);

}  // namespace kelo
