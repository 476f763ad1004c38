#include "app/foundation/join_link.h"

#include <QRegularExpression>

namespace kelo {

namespace {
// The longest accepted link has 100 characters; anything from 111 on is refused before
// the pattern runs.
constexpr qsizetype kJoinLinkLengthBound = 111;
}  // namespace

std::optional<QString> parseJoinLink(const QString& text) {
    if (text.size() >= kJoinLinkLengthBound) return std::nullopt;
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("kelo-meeting://join/([A-Za-z0-9_-]{3,80})")));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

std::optional<QString> joinLinkFromArguments(const QStringList& arguments) {
    if (arguments.size() != 1 || !parseJoinLink(arguments.front())) return std::nullopt;
    return arguments.front();
}

}  // namespace kelo
