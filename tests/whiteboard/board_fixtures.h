#pragma once

#include "app/foundation/json.h"
#include "app/whiteboard/whiteboard_board.h"

#include <string>

namespace kelo::test {

// A valid object map of the given kind; `patch` entries replace or add keys (a null value
// in the patch removes the key).
Json boardObject(const std::string& type, int n = 0, const Json& patch = Json::object());

// A board of the given objects; fails the test when the board model refuses them.
WhiteboardBoard boardOf(const std::vector<Json>& objects);
// The same outside tests (the benchmark): throws std::logic_error when refused.
WhiteboardBoard sampleBoard(const std::vector<Json>& objects);

// A board with every kind of object, Myanmar and Latin text, fills and a long stroke.
WhiteboardBoard busyBoard();

// The largest board the limits allow: 150 objects, 12,000 points and close to 256 KiB.
WhiteboardBoard largestBoard();

}  // namespace kelo::test
