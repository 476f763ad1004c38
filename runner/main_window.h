#pragma once

#include <QWidget>

// The program's one top-level window. The application library puts its root into it.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* title = "KELO";

    explicit MainWindow(QWidget* parent = nullptr);
    // Places the window at `origin` with `size`, both in logical pixels.
    void open(QPoint origin, QSize size);
};
