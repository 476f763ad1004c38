#include "runner/main_window.h"

#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("main-window"));
    setWindowTitle(QLatin1String(title));
    // The application's root fills the window; it arrives through this layout.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void MainWindow::open(QPoint origin, QSize size) {
    resize(size);
    move(origin);
    show();
}
