#pragma once

#include <QImage>
#include <memory>
#include <string_view>

#include "capture/DesktopMessages.h"
#include "common/Errors.h"

namespace glyphwell {

// The desktop gave no picture; the message (DesktopMessages.h) is shown as it is in a plain
// message box (it is no fault of the program).
class ScreenshotRefused : public Error {
public:
    using Error::Error;
};

// One picture of the whole desktop, every screen, through
// org.freedesktop.portal.Screenshot without asking the user to pick anything
// (non-interactive). The request goes out at construction and the desktop works on it
// meanwhile (it takes the shot at once, then spends a while writing it to a file); Take
// waits for the answer. Movable, not copyable; a request dropped unanswered is closed.
class DesktopScreenshot {
public:
    DesktopScreenshot();
    ~DesktopScreenshot();
    DesktopScreenshot(DesktopScreenshot&&) noexcept;
    DesktopScreenshot& operator=(DesktopScreenshot&&) noexcept;

    // The picture of the whole layout. Blocks until the portal answers (user input stays
    // queued); reads the file the portal wrote and deletes it at once. Once only. Throws
    // ScreenshotRefused.
    [[nodiscard]] QImage Take();

private:
    struct Request;
    std::unique_ptr<Request> request_;
};

}  // namespace glyphwell
