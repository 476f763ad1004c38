#pragma once

#include "app/foundation/json.h"

#include <QFont>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace kelo {

inline constexpr double kTextInset = 8;
inline constexpr double kLineHeightFactor = 1.25;

// The board's text font at a reference size: the bundled family first, then the system's
// sans serif for Latin and Noto Sans Myanmar as the fallback for Myanmar script.
QFont boardTextFont(bool bold, bool italic, bool underline);

// The object's text broken into the lines the painter draws, one text per visual line.
QStringList layoutWhiteboardText(const Json& map);

// Draws the text of a text or note object inside `rect`, cut at its edges.
void paintWhiteboardText(QPainter& painter, const Json& map, const QRectF& rect);

}  // namespace kelo
