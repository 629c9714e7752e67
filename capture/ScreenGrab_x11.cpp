/*
 * Copies part of the X11 root window into a 32-bit picture. GrabScreen starts from a blank
 * picture, clips the request to the root window, fetches that part with one XGetImage call and
 * passes it to CopyImage with its offset in the picture. CopyImage moves whole rows when the
 * server's layout already matches the picture's; otherwise it decodes pixel by pixel, through
 * Channel for colour masks or through the colour map for palette visuals.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "capture/CaptureBitmap.h"
#include "capture/ScreenGrab.h"
#include "capture/X11Handles.h"
#include "common/Errors.h"

namespace glyphwell {
namespace {

// One colour channel of a true-colour pixel, scaled to 0..255 whatever its bit count.
class Channel {
public:
    // Counts the zero bits below the mask and keeps the shifted mask as the channel's largest
    // value: 0xF800 gives shift 11 and maximum 31. The test for 0 keeps an empty mask from looping
    // forever.
    explicit Channel(unsigned long mask) : mask_(mask) {
        while (mask != 0 && (mask & 1UL) == 0) {
            mask >>= 1;
            ++shift_;
        }
        max_ = mask;
    }
    [[nodiscard]] std::uint8_t From(unsigned long pixel) const {
        // An empty mask has maximum 0; returning early avoids dividing by it.
        if (max_ == 0) {
            return 0;
        }
        // Adding half the maximum rounds to the nearest level: with maximum 31, a value of 16
        // gives (4080 + 15) / 31 = 132, and 31 gives exactly 255.
        return static_cast<std::uint8_t>((((pixel & mask_) >> shift_) * 255 + max_ / 2) / max_);
    }

private:
    unsigned long mask_;
    int shift_ = 0;
    unsigned long max_ = 0;
};

// The bytes of a row are already B,G,R,X: the common 24/32-bit visual of every X server.
bool IsBgrxImage(const XImage& image) {
    // With the lowest byte first, mask 0xFF puts blue in byte 0, green follows in byte 1 and red
    // in byte 2, so rows can be copied without decoding.
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
           image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
}

void PutPixel(std::uint8_t* target, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    target[0] = blue;
    target[1] = green;
    target[2] = red;
    target[3] = 0xFF;
}

// Palette visuals (PseudoColor, StaticColor, GrayScale, StaticGray): a pixel is an index
// into the root window's colour map.
std::vector<RgbQuad> ColormapEntries(Display* display, Colormap colormap, const Visual& visual) {
    std::vector<XColor> colors(static_cast<std::size_t>(std::max(visual.map_entries, 0)));
    // XQueryColors takes the pixel field of each element as the question and fills in that
    // element's colour, so the indexes must be set beforehand.
    for (std::size_t index = 0; index < colors.size(); ++index) {
        colors[index].pixel = index;
    }
    if (!colors.empty()) {
        XQueryColors(display, colormap, colors.data(), static_cast<int>(colors.size()));
    }
    std::vector<RgbQuad> entries;
    entries.reserve(colors.size());
    for (const XColor& color : colors) {
        // X colour components have 16 bits; the upper byte is the 8-bit value, 0xFFFF becoming
        // 0xFF.
        entries.push_back({static_cast<std::uint8_t>(color.blue >> 8),
                           static_cast<std::uint8_t>(color.green >> 8),
                           static_cast<std::uint8_t>(color.red >> 8), 0xFF});
    }
    return entries;
}

// The image must fit into the target at the given offset, which is not checked here; GrabScreen
// ensures it by clipping to the requested area.
void CopyImage(Display* display, const XWindowAttributes& root, XImage& image,
               PreviewBitmap& target, int targetX, int targetY) {
    if (IsBgrxImage(image)) {
        const auto rowBytes = static_cast<std::size_t>(image.width) * 4;
        for (int y = 0; y < image.height; ++y) {
            std::uint8_t* row = target.Row(targetY + y) + static_cast<std::size_t>(targetX) * 4;
            // Source rows are bytes_per_line apart, which may be more than the pixels need, so
            // each row is located and copied separately.
            std::memcpy(row, image.data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_line,
                        rowBytes);
            // The fourth byte carries no colour in this layout and may hold anything; the picture
            // needs it opaque.
            for (std::size_t alpha = 3; alpha < rowBytes; alpha += 4) {
                row[alpha] = 0xFF;
            }
        }
        return;
    }
    // Any other depth, bit order or byte order: XGetPixel knows them all.
    const Visual& visual = *root.visual;
    const bool trueColor = visual.c_class == TrueColor || visual.c_class == DirectColor;
    const Channel red(visual.red_mask);
    const Channel green(visual.green_mask);
    const Channel blue(visual.blue_mask);
    // The colour map is fetched once per image, since asking the server for each pixel would cost
    // a round trip every time.
    const std::vector<RgbQuad> palette =
        trueColor ? std::vector<RgbQuad>{} : ColormapEntries(display, root.colormap, visual);
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* row = target.Row(targetY + y) + static_cast<std::size_t>(targetX) * 4;
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(&image, x, y);
            std::uint8_t* out = row + static_cast<std::size_t>(x) * 4;
            if (trueColor) {
                PutPixel(out, red.From(pixel), green.From(pixel), blue.From(pixel));
            } else if (pixel < palette.size()) {
                PutPixel(out, palette[pixel].red, palette[pixel].green, palette[pixel].blue);
            } else {
                // An index beyond the colour map has no colour to look up and becomes black.
                PutPixel(out, 0, 0, 0);
            }
        }
    }
}

}  // namespace

PreviewBitmap GrabScreen(const PixelRect& area) {
    PreviewBitmap picture = NewCaptureBitmap(area.Width(), area.Height());
    const x11::DisplayHandle display = x11::OpenDisplay();
    if (!display) {
        throw Error("Cannot open display " + std::string(XDisplayName(nullptr)));
    }
    const Window rootWindow = DefaultRootWindow(display.get());
    XWindowAttributes root{};
    if (XGetWindowAttributes(display.get(), rootWindow, &root) == 0) {
        throw Error("Cannot read the screen: no root window");
    }
    // XGetImage refuses any part outside the root window; that part stays white.
    const PixelRect part = Intersection(area, PixelRect{0, 0, root.width, root.height});
    // An area entirely off the root window returns the blank picture; XGetImage would reject an
    // empty size.
    if (part.IsEmpty()) {
        return picture;
    }
    // Must exist before the XGetImage call: Xlib's default error handler ends the process.
    const x11::ErrorTrap trap;
    const x11::ImageHandle image(XGetImage(
        display.get(), rootWindow, part.left, part.top, static_cast<unsigned>(part.Width()),
        static_cast<unsigned>(part.Height()), AllPlanes, ZPixmap));
    trap.ThrowIfFailed(display.get(), "Cannot read the screen");
    if (!image) {
        throw Error("Cannot read the screen");
    }
    // The offset is where the clipped part begins inside the request: for an area starting at x =
    // -50 the part starts at 0, so copying begins at column 50.
    CopyImage(display.get(), root, *image, picture, part.left - area.left, part.top - area.top);
    return picture;
}

}  // namespace glyphwell
