#pragma once

#include "app/foundation/text_pick.h"

// The foundation's user-visible texts, English and Myanmar side by side.
// One TextPair per text, each form a single string literal (a test reads this table and
// checks that every Myanmar form is real Myanmar text).
namespace kelo::text {

}  // namespace kelo::text
