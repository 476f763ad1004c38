#pragma once

#include <QColor>
#include <QPixmap>

namespace kelo {

// The kit's line icons, drawn in one colour at any size.
enum class Glyph { microphone, microphoneOff, raisedHand, screenShare, pin, pinned };

// `glyph` in `colour`, `size` logical pixels square, for a screen of `devicePixelRatio`.
QPixmap renderGlyph(Glyph glyph, int size, const QColor& colour, qreal devicePixelRatio);

// The glyph a widget shows, rendered again only when the glyph, its colour or its size
// changes: widgets over moving video repaint with every frame and then draw a stored picture.
class GlyphPicture {
public:
    const QPixmap& get(Glyph glyph, int size, const QColor& colour, qreal devicePixelRatio);

private:
    Glyph glyph_ = Glyph::microphone;
    int size_ = 0;
    QColor colour_;
    qreal ratio_ = 0;
    QPixmap pixmap_;
};

}  // namespace kelo
