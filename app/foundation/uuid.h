#pragma once

#include <QRegularExpression>
#include <QString>

namespace kelo {

// A new random version-4 UUID as 36 lower-case characters, from the system's
// cryptographically secure random source.
QString newUuidV4();

// The identifier pattern: 8-4-4-4-12 lower-case hexadecimal digits, the whole text and
// nothing else (no trailing line break). Identifiers become folder names, so the match is
// anchored at both ends.
const QRegularExpression& uuidPattern();
bool isUuid(const QString& text);

}  // namespace kelo
