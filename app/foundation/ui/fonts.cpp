#include "app/foundation/ui/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

namespace kelo {

namespace {

bool myanmarFamilyAvailable() {
    return QFontDatabase::families(QFontDatabase::Myanmar).contains(QLatin1String(myanmarFontFamily));
}

}  // namespace

QFont withMyanmarFallback(QFont base) {
    QStringList families = base.families();
    if (families.isEmpty()) families << base.family();
    const QString myanmar = QLatin1String(myanmarFontFamily);
    if (!families.contains(myanmar)) families << myanmar;
    base.setFamilies(families);
    return base;
}

bool installMyanmarFontFallback() {
    if (!myanmarFamilyAvailable()) {
        // The bundled copies make the application independent of the desktop's fonts.
        for (const char* face : {":/fonts/NotoSansMyanmar-Regular.ttf",
                                 ":/fonts/NotoSansMyanmar-Bold.ttf"}) {
            QFontDatabase::addApplicationFont(QLatin1String(face));
        }
    }
    if (!myanmarFamilyAvailable()) return false;

    const QString myanmar = QLatin1String(myanmarFontFamily);
    QFont appFont = QApplication::font();
    // Families that name no Myanmar glyphs still find them: the substitution applies
    // wherever a widget's own font is used instead of the application font.
    for (const QString& family : appFont.families().isEmpty() ? QStringList{appFont.family()}
                                                               : appFont.families()) {
        if (!QFont::substitutes(family).contains(myanmar)) QFont::insertSubstitution(family, myanmar);
    }
    QApplication::setFont(withMyanmarFallback(appFont));
    return true;
}

}  // namespace kelo
