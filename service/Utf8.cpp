/*
 * Checks the bytes as a whole and hands them on unchanged, never repairing them.
 */
#include "service/Utf8.h"

#include "common/Errors.h"
#include "common/Utf8Text.h"

namespace glyphwell {

std::string DecodeUtf8Strict(std::string bytes) {
    if (!IsValidUtf8(bytes)) {
        throw Error(std::string(NoUnicodeMappingMessage));
    }
    return bytes;
}

}  // namespace glyphwell
