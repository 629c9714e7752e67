#include "tests/imaging/decoders/TestPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/TemporaryFolder.h"

// The folder where the build wrote the pictures; none in the Windows tree.
#ifndef GLYPHWELL_TEST_PICTURES_BUILT
#define GLYPHWELL_TEST_PICTURES_BUILT ""
#endif

namespace glyphwell::test {
namespace {

// The pictures make_pictures.py writes. The build writes them once into the build tree
// (GLYPHWELL_TEST_PICTURES_BUILT), since every case runs in a process of its own; under Wine
// GLYPHWELL_TEST_PICTURES names the folder where the Linux side wrote them beforehand
// (tools/windows/test.sh); otherwise they are written into a temporary folder.
class GeneratedPictures {
public:
    GeneratedPictures() {
        if (const char* written = std::getenv("GLYPHWELL_TEST_PICTURES");
            written != nullptr && *written != '\0') {
            written_ = written;
            return;
        }
        if (const std::string_view built = GLYPHWELL_TEST_PICTURES_BUILT; !built.empty()) {
            written_ = built;
            return;
        }
        const std::string command = std::string(GLYPHWELL_PYTHON) + " '" + GLYPHWELL_SOURCE_DIR +
                                    "/tests/imaging/decoders/make_pictures.py' '" +
                                    folder_.Path().string() + "'";
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("make_pictures.py failed");
        }
    }
    const std::filesystem::path& Folder() const {
        return written_.empty() ? folder_.Path() : written_;
    }

private:
    testing::TemporaryFolder folder_;
    std::filesystem::path written_;
};

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("missing test picture " + path.string());
    }
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

}  // namespace

std::filesystem::path PicturePath(std::string_view name) {
    // Built once per process, at the first call. If the constructor throws, the next call tries
    // again.
    static const GeneratedPictures pictures;
    return pictures.Folder() / name;
}

std::vector<std::uint8_t> PictureBytes(std::string_view name) {
    return ReadAll(PicturePath(name));
}

std::vector<std::uint8_t> FixtureBytes(std::string_view name) {
    return ReadAll(std::filesystem::path(GLYPHWELL_SOURCE_DIR) / "tests/imaging/decoders/fixtures" /
                   name);
}

Rgba ColorAt(const PreviewBitmap& bitmap, int x, int y) {
    const std::uint8_t* row = bitmap.Row(y);
    const int bits = bitmap.bitsPerPixel;
    if (bits <= 8) {
        const int perByte = 8 / bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 gives shift 8 - 4 × 2 = 0,
        // the low half; at 1 bit, x = 9 gives byte 1 and shift 6.
        const int shift = 8 - bits * (x % perByte + 1);
        const std::size_t index = (row[x / perByte] >> shift) & ((1 << bits) - 1);
        // A table can be shorter than the depth allows, such as 3 entries at 4 bits, so a bad
        // index is reported as a test failure instead of reading past the end.
        if (index >= bitmap.colorTable.size()) {
            ADD_FAILURE() << "index " << index << " outside a table of "
                          << bitmap.colorTable.size();
            return {};
        }
        const RgbQuad& entry = bitmap.colorTable[index];
        return {entry.red, entry.green, entry.blue, 255};
    }
    // Bytes are stored blue, green, red; 24-bit pixels have no alpha and count as opaque.
    const std::uint8_t* pixel = row + static_cast<std::size_t>(x) * (bits / 8);
    return {pixel[2], pixel[1], pixel[0], bits == 32 ? pixel[3] : 255};
}

}  // namespace glyphwell::test
