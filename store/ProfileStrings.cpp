/*
 * Builds the message for a failed settings write, path in UTF-8.
 */
#include "store/ProfileStrings.h"
#include "store/FileAccess.h"

namespace glyphwell {

std::string UnableToWriteMessage(const std::filesystem::path& file) {
    return "Unable to write to " + PathUtf8(file);
}

}  // namespace glyphwell
