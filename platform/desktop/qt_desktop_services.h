#pragma once

#include "platform/desktop/desktop_services.h"

namespace kelo {

// The desktop services of Qt: QDesktopServices for links and folders, the application
// clipboard, and QFileDialog shown window-modal with open(), its answer awaited.
class QtDesktopServices final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override;
    bool revealPath(const QString& path) override;
    void copyToClipboard(const QString& text) override;
    QCoro::Task<std::optional<QString>> chooseFileToOpen(QWidget* parent, QString title,
                                                         QStringList filters) override;
    QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget* parent, QString title,
                                                         QString suggestedName,
                                                         QStringList filters) override;
};

}  // namespace kelo
