#include "imaging/PictureFile.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/Errors.h"
#include "common/FileMessages.h"
#include "imaging/BmpDecoder.h"
#include "imaging/DecoderLimits.h"
#include "imaging/GifDecoder.h"
#include "imaging/JpegDecoder.h"
#include "imaging/PngDecoder.h"

namespace glyphwell {
namespace {

[[noreturn]] void ThrowCannotOpen(const std::filesystem::path& fullPath, std::error_code reason) {
    throw Error(CannotOpenFileMessage(fullPath, reason.message()));
}

std::error_code LastSystemError() {
    const int code = errno;
    return std::error_code(code != 0 ? code : EIO, std::generic_category());
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path fullPath = std::filesystem::absolute(file, error);
    if (error) {
        fullPath = file;
    }
    // Only plain files: a directory fails the same way it does elsewhere, and a pipe or
    // device in a picture's place could block or never end.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!error && std::filesystem::is_directory(status)) {
        ThrowCannotOpen(fullPath, std::make_error_code(std::errc::is_a_directory));
    }
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        ThrowCannotOpen(fullPath, std::make_error_code(std::errc::invalid_argument));
    }

    errno = 0;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        ThrowCannotOpen(fullPath, LastSystemError());
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > MaxPictureFileBytes) {
        throw Error("The file \"" + PathUtf8(fullPath) + "\" is too large (" +
                    std::to_string(size) + " bytes)");
    }

    std::vector<std::uint8_t> bytes;
    if (!error) {
        bytes.reserve(static_cast<std::size_t>(size) + 1);
    }
    constexpr std::size_t ChunkSize = 1 << 20;
    for (;;) {
        const std::size_t filled = bytes.size();
        if (filled > MaxPictureFileBytes) {
            // It grew while being read.
            throw Error("The file \"" + PathUtf8(fullPath) + "\" is too large");
        }
        // Within the room reserved for the file's size (and the byte that shows its end), so
        // the bytes are never moved; past it only if the file grew.
        const std::size_t room =
            bytes.capacity() > filled ? std::min(ChunkSize, bytes.capacity() - filled) : ChunkSize;
        bytes.resize(filled + room);
        errno = 0;
        stream.read(reinterpret_cast<char*>(bytes.data() + filled),
                    static_cast<std::streamsize>(room));
        bytes.resize(filled + static_cast<std::size_t>(stream.gcount()));
        if (stream.eof()) {
            return bytes;
        }
        if (!stream) {
            ThrowCannotOpen(fullPath, LastSystemError());
        }
    }
}

std::vector<std::uint8_t> ReadPictureBytes(const std::filesystem::path& file) {
    try {
        return ReadWholeFile(file);
    } catch (const std::bad_alloc&) {
        throw Error("Not enough memory to read the file \"" + PathUtf8(file) + "\"");
    }
}

bool StartsWith(const std::vector<std::uint8_t>& bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

}  // namespace

PreviewBitmap LoadPictureFileByContent(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = ReadPictureBytes(file);
    if (StartsWith(bytes, "\xFF\xD8")) {
        return DecodeJpeg(bytes);
    }
    if (StartsWith(bytes, "\x89PNG")) {
        return DecodePng(bytes);
    }
    if (StartsWith(bytes, "GIF8")) {
        return DecodeGif(bytes);
    }
    if (StartsWith(bytes, "BM")) {
        return DecodeBmp(bytes);
    }
    throw Error(NotThisFormatMessage("JPEG, PNG, GIF or BMP", bytes));
}

PreviewBitmap LoadPictureFile(const std::filesystem::path& file, PictureKind kind) {
    const std::vector<std::uint8_t> bytes = ReadPictureBytes(file);
    switch (kind) {
        case PictureKind::Jpeg:
            return DecodeJpeg(bytes);
        case PictureKind::Png:
            return DecodePng(bytes);
        case PictureKind::Gif:
            return DecodeGif(bytes);
    }
    throw Error("Unknown picture kind");
}

}  // namespace glyphwell
