#include "imaging/PictureKind.h"

#include <array>
#include <utility>

#include "common/AsciiText.h"

namespace glyphwell {

std::optional<PictureKind> PictureKindForFileName(std::string_view fileName) {
    // Both separators on every platform: a "\" after the last "." leaves no extension of
    // the three either way, so Linux names holding "\" still get the same answer.
    const std::size_t separator = fileName.find_last_of("/\\");
    const std::string_view namePart =
        separator == std::string_view::npos ? fileName : fileName.substr(separator + 1);
    const std::size_t dot = namePart.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view extension = namePart.substr(dot);

    // The dialog lists photo.JPG as a picture, so the comparison ignores case as it does.
    static constexpr std::array<std::pair<std::string_view, PictureKind>, 3> known{{
        {".jpg", PictureKind::Jpeg},
        {".png", PictureKind::Png},
        {".gif", PictureKind::Gif},
    }};
    for (const auto& [text, kind] : known) {
        if (EqualsIgnoringAsciiCase(extension, text)) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace glyphwell
