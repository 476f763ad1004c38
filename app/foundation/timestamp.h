#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelo {

// The date-time an ISO 8601 text denotes ("2026-03-01", "2026-03-01T09:30:00.125Z",
// "2026-03-01 09:30+0630", "20260301T093000"), or none when the text is not one.
// Without a zone designator the time is local; with one the result is in UTC.
std::optional<QDateTime> tryParseTimestamp(const QString& text);

}  // namespace kelo
