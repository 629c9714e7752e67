#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "capture/CaptureBitmap.h"
#include "capture/ScreenGrab.h"
#include "common/Errors.h"

#include <windows.h>

namespace glyphwell {
namespace {

// The whole screen's device context, released on every way out.
class ScreenDc {
public:
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_ != nullptr) {
            ReleaseDC(nullptr, dc_);
        }
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    [[nodiscard]] HDC Get() const { return dc_; }

private:
    HDC dc_;
};

struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct ObjectDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
using SectionBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, ObjectDeleter>;

// Puts a bitmap into a memory device context and takes it out again (a bitmap must not be
// deleted while selected).
class Selection {
public:
    Selection(HDC dc, HBITMAP bitmap) : dc_(dc), previous_(SelectObject(dc, bitmap)) {}
    ~Selection() { SelectObject(dc_, previous_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace

PreviewBitmap GrabScreen(const PixelRect& area) {
    PreviewBitmap picture = NewCaptureBitmap(area.Width(), area.Height());
    const ScreenDc screen;
    if (screen.Get() == nullptr) {
        throw Error("Cannot read the screen");
    }
    const MemoryDc memory(CreateCompatibleDC(screen.Get()));
    if (!memory) {
        throw Error(std::string(OutOfMemoryMessage));
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // top-down rows, as PreviewBitmap keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const SectionBitmap section(
        CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || bits == nullptr) {
        throw Error(std::string(OutOfMemoryMessage));
    }
    std::memcpy(bits, picture.pixels.data(), picture.pixels.size());  // a new bitmap is white
    {
        const Selection selected(memory.get(), section.get());
        // The result is not examined: a copy refused (the secure desktop) leaves it white.
        BitBlt(memory.get(), 0, 0, picture.width, picture.height, screen.Get(), area.left, area.top,
               SRCCOPY);
        GdiFlush();
    }
    std::memcpy(picture.pixels.data(), bits, picture.pixels.size());
    // BitBlt leaves the fourth byte undefined; the picture type keeps it opaque.
    for (std::size_t alpha = 3; alpha < picture.pixels.size(); alpha += 4) {
        picture.pixels[alpha] = 0xFF;
    }
    return picture;
}

}  // namespace glyphwell
