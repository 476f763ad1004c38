#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace kelo {

// The kit's line icons, drawn in one colour at any size.
enum class Glyph { microphone, microphoneOff, raisedHand, screenShare, pin, pinned };

// Draws `glyph` in `colour`, filling `box` (a square reads best). Rendered pictures are
// cached per glyph, colour and size, so drawing one over moving video stays cheap.
void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour);

}  // namespace kelo
