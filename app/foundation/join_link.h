#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kelo {

inline constexpr char kJoinLinkPrefix[] = "kelo-meeting://join/";

// The meeting code of a join link: the whole text is "kelo-meeting://join/" and 3 to 80
// ASCII letters, digits, "_" or "-", and shorter than 111 characters. None otherwise.
std::optional<QString> parseJoinLink(const QString& text);

// The join link of the command line: the whole argument when there is exactly one and it is
// an accepted join link; none otherwise.
std::optional<QString> joinLinkFromArguments(const QStringList& arguments);

}  // namespace kelo
