/*
 * Lists the folders that may hold the recogniser's models and picks the first complete one, so the
 * list's order is its priority. One helper both tests a folder and, when none passes, names the
 * file for the error.
 */
#include "localocr/ModelFolder.h"

#include <string_view>
#include <system_error>

#include "common/Errors.h"
#include "common/ExecutableDirectory.h"
#include "common/FileMessages.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/ModelFiles.h"

namespace glyphwell {
namespace {

// The first model file missing from the folder; empty when it holds them all.
std::filesystem::path FirstMissingFile(const std::filesystem::path& folder) {
    for (const std::string_view name : ModelFiles) {
        const std::filesystem::path file = folder / name;
        std::error_code error;
        // With the error code overload, a path that cannot be examined counts as missing instead
        // of throwing, and so does a folder of that name.
        if (!std::filesystem::is_regular_file(file, error)) {
            return file;
        }
    }
    return {};
}

}  // namespace

std::vector<std::filesystem::path> ModelFolderCandidates() {
    const std::filesystem::path program = ExecutableDirectory();
    std::vector<std::filesystem::path> candidates{
        program / "models", (program / GLYPHWELL_MODELS_INSTALLED).lexically_normal()};
    // Empty in a package's program, which holds no path of the build tree.
    if (const std::string_view built = GLYPHWELL_MODELS_BUILT; !built.empty()) {
        candidates.emplace_back(built);
    }
    return candidates;
}

std::filesystem::path FindModelFolder(const std::vector<std::filesystem::path>& candidates) {
    const std::filesystem::path* reported = nullptr;
    for (const std::filesystem::path& candidate : candidates) {
        if (FirstMissingFile(candidate).empty()) {
            return candidate;
        }
        std::error_code error;
        // Only the first existing folder is kept: with A absent, B lacking just the dictionary and
        // C empty, the error names B's dictionary.
        if (reported == nullptr && std::filesystem::is_directory(candidate, error)) {
            reported = &candidate;
        }
    }
    if (reported == nullptr && !candidates.empty()) {
        reported = &candidates.front();
    }
    // With no candidates at all, the bare detector file name is reported.
    const std::filesystem::path missing =
        reported != nullptr ? FirstMissingFile(*reported) : std::filesystem::path(ModelFiles[0]);
    throw Error(MissingModelFileMessage(PathUtf8(missing)));
}

}  // namespace glyphwell
