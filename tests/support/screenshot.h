#pragma once

#include <QDir>
#include <QImage>
#include <QString>

namespace kelo::test {

// Writes `image` as `name`.png into the build's screenshot folder for a person to look at;
// answers the file's path, or nothing when it could not be written.
inline QString saveScreenshot(const QImage& image, const QString& name) {
    const QString folder = QStringLiteral(KELO_SCREENSHOT_DIR);
    if (image.isNull() || !QDir().mkpath(folder)) return {};
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path) ? path : QString();
}

}  // namespace kelo::test
