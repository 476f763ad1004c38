#pragma once

#include <QAbstractButton>

namespace kelo {

// An on/off switch: a rounded track with a sliding thumb, checkable like a check box.
class SwitchButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kelo
