#pragma once

#include <QWidget>

namespace kelo {

// The brand image, a 9-pixel gap and the word "kelo" in heavy type, in one row. Without
// the image the word stands alone.
class BrandMark : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* imagePath = ":/assets/brand/kelo.png";

    explicit BrandMark(QWidget* parent = nullptr, int imageHeight = 40);
    bool hasImage() const { return hasImage_; }

private:
    bool hasImage_ = false;
};

}  // namespace kelo
