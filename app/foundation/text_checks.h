#pragma once

#include <QString>

namespace kelo {

// True when the text holds a character from U+0000 to U+001F or U+007F.
inline bool containsControlCharacter(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f) return true;
    }
    return false;
}

}  // namespace kelo
