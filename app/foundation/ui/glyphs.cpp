#include "app/foundation/ui/glyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

namespace kelo {

namespace {

// Shapes on a 24 × 24 grid, stroked 2 wide with round ends; "C" stands for the colour.
const char* shapesOf(Glyph glyph) {
    switch (glyph) {
    case Glyph::microphone:
        return R"(<rect x="9" y="2.5" width="6" height="12" rx="3"/>)"
               R"(<path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21"/>)";
    case Glyph::microphoneOff:
        // The mic is drawn with gaps where the slash crosses it, so it reads at small sizes.
        return R"(<path d="M9 7V5.5a3 3 0 0 1 6 0v6a3 3 0 0 1-.4 1.5M9 11v.5a3 3 0 0 0 3 3"/>)"
               R"(<path d="M5.5 11a6.5 6.5 0 0 0 8.3 6.2M18.5 11a6.5 6.5 0 0 1-.7 2.9M12 17.5V21)"
               R"(M4 4l16 16"/>)";
    case Glyph::raisedHand:
        return R"(<path d="M8 11.5V5M12 11V3.5M16 11.5V5.5M19.5 9.5v4.5a7.5 7.5 0 0 1-7.5 7.5h-.5)"
               R"(a6.5 6.5 0 0 1-5-2.4L3.6 15a1.6 1.6 0 0 1 2.5-2L8 15V11.5"/>)";
    case Glyph::screenShare:
        return R"(<rect x="2.5" y="4" width="19" height="13" rx="2"/>)"
               R"(<path d="M8 21h8M12 17v4M12 13.5v-6M9.2 10.2 12 7.4l2.8 2.8"/>)";
    case Glyph::pin:
        return R"(<path d="M9 3h6M10 3v6l-3 4h10l-3-4V3M12 13v8"/>)";
    case Glyph::pinned:
        return R"(<path d="M10 3h4v6l3 4H7l3-4z" fill="C"/><path d="M9 3h6M12 13v8"/>)";
    }
    return "";
}

QPixmap renderGlyph(Glyph glyph, QSize pixels, const QColor& colour) {
    QByteArray svg = QByteArrayLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C" )"
        R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)");
    svg += shapesOf(glyph);
    svg += "</svg>";
    svg.replace("\"C\"", "\"" + colour.name(QColor::HexRgb).toLatin1() + "\"");
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(colour.alphaF());
    QSvgRenderer(svg).render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return pixmap;
}

}  // namespace

void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour) {
    if (box.isEmpty()) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio)));
    const QString key = QStringLiteral("kelo-glyph-%1-%2-%3x%4")
                            .arg(int(glyph))
                            .arg(colour.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(pixels.width())
                            .arg(pixels.height());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = renderGlyph(glyph, pixels, colour);
        QPixmapCache::insert(key, pixmap);
    }
    painter.drawPixmap(box, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
}

}  // namespace kelo
