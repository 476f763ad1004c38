#pragma once

#include <QObject>
#include <QString>

// When KELO_FIRST_FRAME_FILE names a file, writes into it the monotonic clock time (in
// nanoseconds, CLOCK_MONOTONIC) at which the main window's first frame had been painted.
// The start-up benchmark reads it; without the variable nothing is installed.
class FirstFrameMarker : public QObject {
    Q_OBJECT

public:
    static void installIfRequested(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FirstFrameMarker(QWidget* window, QString path);
    void write();

    QWidget* window_;
    QString path_;
    bool painted_ = false;
};
