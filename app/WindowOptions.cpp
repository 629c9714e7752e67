/*
 * Decides whether the arguments are the window's and turns them into WindowOptions. AsksForWindow
 * looks only at which arguments are present; ParseWindowOptions then checks them one by one from
 * the left, so arguments can be the window's and still be refused. The reason is written to
 * `problem` only on refusal.
 */
#include "app/WindowOptions.h"

#include <algorithm>
#include <charconv>

#include "service/RecognitionKinds.h"

namespace glyphwell {

namespace {

bool IsFileName(std::string_view argument) {
    return !argument.empty() && !argument.starts_with('-');
}

}  // namespace

bool AsksForWindow(std::span<const std::string_view> arguments) {
    if (std::ranges::find(arguments, std::string_view("--capture")) != arguments.end() ||
        std::ranges::find(arguments, std::string_view("--background")) != arguments.end()) {
        return true;
    }
    // File names alone (after "--", anything): what a file manager's "Open with" passes.
    const auto separator = std::ranges::find(arguments, std::string_view("--"));
    // With "a.png -- -b.png" the names before the separator pass and something follows it, so this
    // is true; "--" alone gives false.
    return !arguments.empty() && std::all_of(arguments.begin(), separator, IsFileName) &&
           (separator != arguments.end() ? separator + 1 != arguments.end() : true);
}

std::optional<WindowOptions> ParseWindowOptions(std::span<const std::string_view> arguments,
                                                std::string& problem) {
    WindowOptions options;
    bool onlyFiles = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        if (onlyFiles || IsFileName(argument)) {
            // Only after "--" can an empty argument get here, and it is skipped; before it, one is
            // refused as unknown.
            if (!argument.empty()) {
                options.files.emplace_back(argument);
            }
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }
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
                // The next argument is taken whatever it is, so "--kind --capture" fails as a bad
                // number.
                value = arguments[++at];
            }
        } else if (argument.starts_with("--kind=")) {
            value = argument.substr(7);
        } else {
            problem = "不认识的参数 " + std::string(argument);
            return std::nullopt;
        }
        int kind = -1;
        const char* end = value ? value->data() + value->size() : nullptr;
        // Parsing must reach the end, which refuses "3x". A number too large for int does reach it
        // but leaves kind at -1, so the range check refuses it.
        if (!value || value->empty() || std::from_chars(value->data(), end, kind).ptr != end ||
            kind < 0 || kind >= static_cast<int>(RecognitionKinds.size())) {
            problem = "--kind 后面需要 0 到 " + std::to_string(RecognitionKinds.size() - 1) +
                      " 之间的数字";
            return std::nullopt;
        }
        // A repeated --kind overrides the earlier one.
        options.kind = kind;
    }
    if (!options.files.empty() && options.capture) {
        problem = "--capture 不能与图片文件同时使用";
        return std::nullopt;
    }
    return options;
}

}  // namespace glyphwell
