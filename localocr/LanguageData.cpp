/*
 * Decides where the language data lies and checks that a file for each listed language is there,
 * so a gap is reported with the package that fills it.
 */
#include "localocr/LanguageData.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "common/Errors.h"
#include "common/ExecutableDirectory.h"
#include "localocr/LocalOcrMessages.h"

namespace glyphwell {
namespace {

struct LanguagePackage {
    std::string_view language;
    std::string_view package;  // the Debian package that installs its data
};

// Has to name the same languages as LocalLanguages; one missing here would go unchecked.
constexpr LanguagePackage LanguagePackages[] = {
    {"chi_sim", "tesseract-ocr-chi-sim"},
    {"eng", "tesseract-ocr-eng"},
};

}  // namespace

std::filesystem::path LanguageDataFolder() {
    const char* prefix = std::getenv("TESSDATA_PREFIX");
    // A variable set to nothing counts as unset.
    if (prefix != nullptr && *prefix != '\0') {
        return std::filesystem::path(prefix);
    }
    const std::filesystem::path built(GLYPHWELL_TESSDATA_FOLDER);
    // A relative folder is taken from the program's directory, so the working directory does not
    // matter.
    return built.is_relative() ? ExecutableDirectory() / built : built;
}

void RequireLanguageData(const std::filesystem::path& folder) {
    for (const LanguagePackage& entry : LanguagePackages) {
        const std::filesystem::path file = folder / (std::string(entry.language) + ".traineddata");
        std::error_code error;
        // With the error code a file that cannot be examined counts as missing instead of throwing
        // a filesystem error.
        if (!std::filesystem::is_regular_file(file, error)) {
            throw Error(MissingLanguageDataMessage(file.string(), entry.package));
        }
    }
}

}  // namespace glyphwell
