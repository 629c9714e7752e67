#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace glyphwell {

// Image1: shows the preview picture at full size from its top-left corner and takes the
// picture's size. Pointer events go to the handlers in the control's own coordinates.
class PreviewImage : public QWidget {
public:
    explicit PreviewImage(QWidget* parent = nullptr);

    void SetImage(QImage image);
    const QImage& Image() const { return image_; }

    std::function<void(int x, int y)> onMouseDown;
    std::function<void(int x, int y)> onMouseMove;
    std::function<void(int x, int y)> onMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
};

}  // namespace glyphwell
