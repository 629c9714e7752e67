#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace glyphwell {

// Image1: shows the preview picture at full size from its top-left corner and takes the
// picture's size. Pointer events go to the handlers in the control's own coordinates.
//
// Pointer capture follows the classic desktop rule rather than Qt's: a left-button press
// holds the capture until the left button is released, so moves and the release reach the
// handlers wherever the pointer is. Other buttons take no capture: while no left press is
// held, a move or release with the pointer off the visible part of the control is not the
// control's and goes unreported (Qt would still deliver it through its implicit grab).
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
    // Whether a pointer event belongs to this control: always under the capture, otherwise
    // only when the pointer is over the part of the control that can be seen.
    bool Receives(const QPoint& position) const;

    QImage image_;
    bool holdsCapture_ = false;  // from a left-button press here until the left button's release
};

}  // namespace glyphwell
