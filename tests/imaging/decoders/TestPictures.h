#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string_view>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell::test {

// The pictures of make_pictures.py, written once per test process into a temporary
// folder that is removed at exit.
std::filesystem::path PicturePath(std::string_view name);
std::vector<std::uint8_t> PictureBytes(std::string_view name);

// A committed picture under fixtures/ (inputs that once crashed a decoder).
std::vector<std::uint8_t> FixtureBytes(std::string_view name);

struct Rgba {
    int red = 0, green = 0, blue = 0, alpha = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgba& c) {
        return out << "(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
    }
};

// The colour the bitmap holds at (x, y), read independently of the decoders: palette
// indices (MSB first) looked up in the table, 24-bit B,G,R, 32-bit B,G,R,A as stored.
// Alpha is 255 for every format but 32-bit.
Rgba ColorAt(const PreviewBitmap& bitmap, int x, int y);

}  // namespace glyphwell::test
