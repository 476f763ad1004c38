#pragma once

#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>

namespace kelo {

// Decodes one well-formed UTF-8 sequence at `s[i]` (no overlong forms, no surrogates, at
// most U+10FFFF); its length in bytes, or 0 when the bytes there are not one.
std::size_t decodeUtf8At(std::string_view s, std::size_t i, char32_t& codePoint);

// True when every byte of `s` belongs to a well-formed UTF-8 sequence.
bool isStrictUtf8(std::string_view s);

// The UTF-16 length of a UTF-8 text, or nothing when it is not well-formed UTF-8.
std::optional<qsizetype> utf16Length(std::string_view s);

// A text an object may carry: well-formed, at most `maxUnits` UTF-16 code units, and no
// control character other than tab and line feed.
bool isBoardText(std::string_view s, qsizetype maxUnits);

}  // namespace kelo
