/*
 * Builds the table that maps the recogniser's class numbers to text, from a dictionary in memory
 * or from a file read whole and handed to the same parser. An empty table is the one sign of
 * failure.
 */
#include "localocr/RecognitionClasses.h"

#include <fstream>
#include <iterator>

namespace glyphwell {

std::vector<std::string> RecognitionClasses(std::string_view dictionary) {
    std::vector<std::string> classes{std::string()};
    while (!dictionary.empty()) {
        const std::size_t end = dictionary.find('\n');
        std::string_view line = dictionary.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // Skipping the line instead would move every later class down by one, and each would read
        // as its neighbour.
        if (line.empty()) {
            return {};
        }
        classes.emplace_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        dictionary.remove_prefix(end + 1);
    }
    if (classes.size() == 1) {
        return {};
    }
    // The space must come last: "a\nb\n" gives "", "a", "b", " ", so space is class 3.
    classes.emplace_back(" ");
    return classes;
}

std::vector<std::string> LoadRecognitionClasses(const std::filesystem::path& file) {
    // Opening a FIFO or a device would wait for ever: only a regular file is read.
    std::error_code error;
    // With the error_code overload a missing file yields false rather than an exception.
    if (!std::filesystem::is_regular_file(file, error)) {
        return {};
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return {};
    }
    const std::string text{std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>()};
    return RecognitionClasses(text);
}

}  // namespace glyphwell
