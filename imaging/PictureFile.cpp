/*
 * Turns a file path into a decoded picture, and problems with the file or its content into
 * messages that name the path. Both loaders read the whole file into memory through
 * ReadPictureBytes, which turns away folders and special files before opening anything, then hand
 * the bytes to one decoder through DecodeNamingTheFile. They differ only in the choice of decoder:
 * one goes by the content's signature, the other by the kind its caller passes. No state is kept
 * between calls.
 */
#include "imaging/PictureFile.h"

#include <array>
#include <cerrno>
#include <fstream>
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
#include "imaging/PictureFormat.h"
#include "imaging/PngDecoder.h"
#include "imaging/TiffDecoder.h"
#include "imaging/WebpDecoder.h"

namespace glyphwell {
namespace {

// Falls back to the path as given when the absolute one cannot be worked out, so that building an
// error message does not fail with an error of its own.
std::filesystem::path FullPath(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path fullPath = std::filesystem::absolute(file, error);
    return error ? file : fullPath;
}

constexpr std::string_view FolderReason = "这是一个文件夹，不是图片文件";
constexpr std::string_view NotARegularFileReason =
    "不是普通文件（设备、管道或套接字），不能作为图片读取";

// The C runtime's reasons, as a user would say them; the code itself for the rare rest.
std::string SystemReason(int runtimeCode) {
    switch (runtimeCode) {
        case ENOENT:
            return "文件不存在";
        case ENOTDIR:
            return "路径中有一部分不是文件夹";
        case EACCES:
        case EPERM:
            return "没有读取这个文件的权限";
        // RefuseWhatIsNoPlainFile normally names a folder first; this keeps the wording the same
        // if the read itself reports one.
        case EISDIR:
            return std::string(FolderReason);
        case ENAMETOOLONG:
            return "文件名太长";
        case ELOOP:
            return "文件名中的符号链接太多";
        case EBUSY:
        case ETXTBSY:
            return "文件正被其他程序占用";
        case EMFILE:
        case ENFILE:
            return "打开的文件太多";
        case ENOMEM:
            return "内存不足，无法读取";
        case EIO:
            return "读取时出现输入输出错误";
        default:
            return "系统无法读取这个文件（错误码 " + std::to_string(runtimeCode) + "）";
    }
}

// The limit is spelled out in this text and again in PictureReadMessage, so both must change
// together with MaxPictureFileBytes.
std::string SizeLimitReason(std::uintmax_t size) {
    return "文件太大（" + std::to_string(size) + " 字节），图片文件最大 1 GiB";
}

// Handed to ReadBoundedFile as the callback that words its failures. GrewPastBound leaves the
// switch for the last return, whose text gives no size, unlike the LargerThanBound case.
std::string PictureReadMessage(const std::filesystem::path& file, const FileReadFailure& failure) {
    switch (failure.cause) {
        case FileReadFailure::Cause::SystemCall:
            return PictureFileMessage(file, SystemReason(failure.system.runtimeCode));
        case FileReadFailure::Cause::NotARegularFile:
            return PictureFileMessage(file, NotARegularFileReason);
        case FileReadFailure::Cause::LargerThanBound:
            return PictureFileMessage(file, SizeLimitReason(failure.size));
        case FileReadFailure::Cause::GrewPastBound:
            break;
    }
    return PictureFileMessage(file, "文件在读取时变大，超过了图片文件的上限 1 GiB");
}

// Only plain files: a folder is named as one (Windows would not open it at all), and a
// pipe or device in a picture's place could block or never end.
void RefuseWhatIsNoPlainFile(const std::filesystem::path& file) {
    std::error_code error;
    // status follows symbolic links, so a link to a regular file passes. When the query fails,
    // neither test below applies and the read that follows reports the reason.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!error && std::filesystem::is_directory(status)) {
        throw Error(PictureFileMessage(file, FolderReason));
    }
    // The exists test keeps a missing file, which is not a regular file either, from being
    // described as a device or pipe.
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw Error(PictureFileMessage(file, NotARegularFileReason));
    }
}

std::vector<std::uint8_t> ReadPictureBytes(const std::filesystem::path& file) {
    try {
        RefuseWhatIsNoPlainFile(file);
        return ReadBoundedFile(file, MaxPictureFileBytes, FileSharing::OthersMayReadAndWrite,
                               PictureReadMessage);
    } catch (const std::bad_alloc&) {
        // The buffer may have to hold up to 1 GiB, so running out of memory is reported like other
        // read failures, with the file named.
        throw Error(PictureFileMessage(file, "内存不足，无法读取"));
    }
}

using Decoder = PreviewBitmap (*)(std::span<const std::uint8_t>, std::uint64_t);

// The decoder's reason, with the file named in front of it.
PreviewBitmap DecodeNamingTheFile(const std::filesystem::path& file, Decoder decode,
                                  const std::vector<std::uint8_t>& bytes) {
    try {
        return decode(bytes, MaxPicturePixels);
    } catch (const Error& error) {
        // Read errors are thrown outside this try with the path already in them, so the path is
        // put in front only once.
        throw Error(PictureFileMessage(file, error.what()));
    }
}

Decoder DecoderFor(PictureFormat format) {
    switch (format) {
        case PictureFormat::Jpeg:
            return DecodeJpeg;
        case PictureFormat::Png:
            return DecodePng;
        case PictureFormat::Gif:
            return DecodeGif;
        case PictureFormat::Bmp:
            return DecodeBmp;
        case PictureFormat::Webp:
            return DecodeWebp;
        case PictureFormat::Tiff:
            return DecodeTiff;
    }
    // Not reached for the six formats. LoadPictureFileByContent calls the result without a null
    // check, so a new format needs its own case above.
    return nullptr;
}

}  // namespace

std::string PictureFileMessage(const std::filesystem::path& file, std::string_view reason) {
    return "无法打开图片“" + PathUtf8(FullPath(file)) + "”：" + std::string(reason);
}

bool LooksLikePictureFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) || error) {
        return false;
    }
    std::ifstream stream(file, std::ios::binary);
    // Twelve bytes are enough for the longest signature: WebP's "WEBP" sits at offset 8 and is 4
    // long, 8 + 4 = 12.
    std::array<char, 12> start{};
    stream.read(start.data(), start.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(start.data());
    // gcount limits the test to bytes really read: a 3-byte file gives a span of 3, and a stream
    // that failed to open gives an empty one, which matches nothing.
    return PictureFormatOfContent({bytes, static_cast<std::size_t>(stream.gcount())}).has_value();
}

PreviewBitmap LoadPictureFileByContent(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = ReadPictureBytes(file);
    const std::optional<PictureFormat> format = PictureFormatOfContent(bytes);
    if (!format) {
        // An empty file matches no signature either, but takes its reason from
        // NotThisFormatMessage instead of the list of formats.
        throw Error(PictureFileMessage(file, bytes.empty() ? NotThisFormatMessage("", bytes)
                                                           : std::string(NotAPictureReason)));
    }
    return DecodeNamingTheFile(file, DecoderFor(*format), bytes);
}

PreviewBitmap LoadPictureFile(const std::filesystem::path& file, PictureKind kind) {
    const std::vector<std::uint8_t> bytes = ReadPictureBytes(file);
    // A mismatch is not retried with another decoder: PNG bytes passed as Jpeg fail DecodeJpeg's
    // test for FF D8 at the start.
    switch (kind) {
        case PictureKind::Jpeg:
            return DecodeNamingTheFile(file, DecodeJpeg, bytes);
        case PictureKind::Png:
            return DecodeNamingTheFile(file, DecodePng, bytes);
        case PictureKind::Gif:
            return DecodeNamingTheFile(file, DecodeGif, bytes);
    }
    throw Error("Unknown picture kind");
}

}  // namespace glyphwell
