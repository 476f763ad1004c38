#pragma once

#include <qcoro/qcorotask.h>
#include <QImage>
#include <QList>
#include <QString>

namespace kelo {

enum class DesktopSourceKind { screen, window };

// Something that can be shared: a whole screen or one window.
struct DesktopSource {
    QString id;  // what ScreenShareCaptureOptions::sourceId takes
    QString name;
    DesktopSourceKind kind = DesktopSourceKind::screen;
    QImage thumbnail;
};

// Lists the screens and windows a screen share can capture.
class DesktopCapturer {
public:
    virtual ~DesktopCapturer() = default;
    virtual QCoro::Task<QList<DesktopSource>> sources(QList<DesktopSourceKind> kinds) = 0;
};

}  // namespace kelo
