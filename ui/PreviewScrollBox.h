#pragma once

#include <QAbstractScrollArea>
#include <functional>

namespace glyphwell {

// ScrollBox1: a scroll box whose range follows its content as a classic desktop scroll
// box does. Per axis the content extent is position + content offset + content size, the
// largest position is that extent minus the client size (or 0), and moving a position by
// d moves the content by d the other way. One line is 8 pixels. The range is recomputed
// whenever the content moves or changes its size, and whenever the client area changes.
//
// The wheel never scrolls the box by itself, not even over its scroll bars: every 120 units
// of rotation call onWheelDown or onWheelUp once, and the handlers decide.
class PreviewScrollBox : public QAbstractScrollArea {
public:
    static constexpr int LinePixels = 8;

    explicit PreviewScrollBox(QWidget* parent = nullptr);

    // The one child control; it is placed on the viewport and never resized here.
    void SetContent(QWidget* content);
    // Recomputes both ranges, e.g. after the content changed its size.
    void UpdateRange();

    // Scroll bar positions; the scroll bars themselves move the content with them.
    int HorzPosition() const;
    int VertPosition() const;
    // Sets a position while the content stays where it is (the panning end state). The
    // range is first recomputed for that position, so the position is never cut short when
    // the content has already been moved to match it.
    void SetHorzPositionKeepingContent(int position);
    void SetVertPositionKeepingContent(int position);
    // One line down (+1) or up (-1), as a vertical scroll bar's arrow does.
    void ScrollLines(int lines);

    // Called once per 120 units of wheel rotation towards (down) or away from (up) the user.
    std::function<void()> onWheelDown;
    std::function<void()> onWheelUp;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The largest position of one axis: extent (position + offset + size) minus the client
    // size, or 0 when the content fits.
    static int MaxPosition(int position, int offset, int size, int client);

    QWidget* content_ = nullptr;
    bool keepContent_ = false;
    int wheelRemainder_ = 0;
};

}  // namespace glyphwell
