#pragma once

#include <QWidget>

class QVariantAnimation;

namespace kelo {

// A spinning arc in the theme's primary colour, for work whose length is not known. It
// animates only while shown.
class BusyIndicator : public QWidget {
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget* parent = nullptr, int diameter = 40);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    QVariantAnimation* spin_;
};

}  // namespace kelo
