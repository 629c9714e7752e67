#include "app/WindowOptions.h"

#include <algorithm>
#include <charconv>

#include "service/RecognitionKinds.h"

namespace glyphwell {

bool AsksForWindow(std::span<const std::string_view> arguments) {
    return std::ranges::find(arguments, std::string_view("--capture")) != arguments.end() ||
           std::ranges::find(arguments, std::string_view("--background")) != arguments.end();
}

std::optional<WindowOptions> ParseWindowOptions(std::span<const std::string_view> arguments,
                                                std::string& problem) {
    WindowOptions options;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        if (argument == "--capture") {
            options.capture = true;
            continue;
        }
        if (argument == "--background") {
            options.background = true;
            continue;
        }
        std::optional<std::string_view> value;
        if (argument == "--kind") {
            if (at + 1 < arguments.size()) {
                value = arguments[++at];
            }
        } else if (argument.starts_with("--kind=")) {
            value = argument.substr(7);
        } else {
            problem = "unknown argument " + std::string(argument);
            return std::nullopt;
        }
        int kind = -1;
        const char* end = value ? value->data() + value->size() : nullptr;
        if (!value || value->empty() || std::from_chars(value->data(), end, kind).ptr != end ||
            kind < 0 || kind >= static_cast<int>(RecognitionKinds.size())) {
            problem =
                "--kind needs a number from 0 to " + std::to_string(RecognitionKinds.size() - 1);
            return std::nullopt;
        }
        options.kind = kind;
    }
    return options;
}

}  // namespace glyphwell
