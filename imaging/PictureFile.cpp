/*
 * Reads a picture file whole into memory under a size bound and hands the bytes to a decoder,
 * chosen either by the caller's kind or by the leading bytes. Both ways share one reading step,
 * which first turns away folders and special files, then reads, and words failures with the file's
 * path. Decoder errors pass through unchanged.
 */
#include "imaging/PictureFile.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/BoundedFile.h"
#include "common/Errors.h"
#include "common/FileMessages.h"
#include "imaging/BmpDecoder.h"
#include "imaging/DecoderLimits.h"
#include "imaging/GifDecoder.h"
#include "imaging/JpegDecoder.h"
#include "imaging/PngDecoder.h"

namespace glyphwell {
namespace {

std::filesystem::path FullPath(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path fullPath = std::filesystem::absolute(file, error);
    // A path that cannot be made absolute is shown as given, so that the first failure still gets
    // reported.
    return error ? file : fullPath;
}

std::string CannotOpenMessage(const std::filesystem::path& fullPath, std::errc reason) {
    return CannotOpenFileMessage(fullPath, std::make_error_code(reason).message());
}

// Pictures name their full path and give the system's reason in the C runtime's words.
std::string PictureReadMessage(const std::filesystem::path& file, const FileReadFailure& failure) {
    const std::filesystem::path fullPath = FullPath(file);
    switch (failure.cause) {
        case FileReadFailure::Cause::SystemCall:
            // runtimeCode is looked up in the generic category, which explains errno values.
            return CannotOpenFileMessage(
                fullPath, std::generic_category().message(failure.system.runtimeCode));
        case FileReadFailure::Cause::NotARegularFile:
            return CannotOpenMessage(fullPath, std::errc::invalid_argument);
        case FileReadFailure::Cause::LargerThanBound:
            return "The file \"" + PathUtf8(fullPath) + "\" is too large (" +
                   std::to_string(failure.size) + " bytes)";
        case FileReadFailure::Cause::GrewPastBound:
            // Leaves the switch for the message without a size.
            break;
    }
    return "The file \"" + PathUtf8(fullPath) + "\" is too large";
}

// Only plain files: a folder is named as one (Windows would not open it at all), and a
// pipe or device in a picture's place could block or never end.
void RefuseWhatIsNoPlainFile(const std::filesystem::path& file) {
    std::error_code error;
    // status follows links, so a link to a plain file is accepted. When it fails or finds nothing,
    // neither test below throws and the matter is left to ReadBoundedFile.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!error && std::filesystem::is_directory(status)) {
        throw Error(CannotOpenMessage(FullPath(file), std::errc::is_a_directory));
    }
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw Error(CannotOpenMessage(FullPath(file), std::errc::invalid_argument));
    }
}

std::vector<std::uint8_t> ReadPictureBytes(const std::filesystem::path& file) {
    try {
        RefuseWhatIsNoPlainFile(file);
        return ReadBoundedFile(file, MaxPictureFileBytes, FileSharing::OthersMayReadAndWrite,
                               PictureReadMessage);
    } catch (const std::bad_alloc&) {
        // The buffer may take up to 1 GiB; running out becomes an Error like the other failures.
        throw Error("Not enough memory to read the file \"" + PathUtf8(file) + "\"");
    }
}

bool StartsWith(const std::vector<std::uint8_t>& bytes, std::string_view magic) {
    // The size test comes first, so a file shorter than the magic is not read past its end. The
    // cast matters where char is signed: the character 0x89 is -119 there and would not equal the
    // byte 137.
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
    // Four characters cover both GIF87a and GIF89a.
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
    // Reached when kind holds a value outside the three enumerators, such as one cast from an
    // integer.
    throw Error("Unknown picture kind");
}

}  // namespace glyphwell
