#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glyphwell {

// The options that start the window rather than a windowless run: `--capture [--kind N]`,
// `--background`, and picture files to open in it (`glyphwell FILE...`, as a file manager's
// "Open with" runs it; "--" before names that start with "-").
struct WindowOptions {
    bool capture = false;
    bool background = false;         // the tray icon, and no window until it is asked for
    std::optional<int> kind;         // with --capture only
    std::vector<std::string> files;  // the window opens the first; alone or with --background
};

// True when the arguments are the window's (they name --capture or --background, or they
// are file names only), not the command line's.
[[nodiscard]] bool AsksForWindow(std::span<const std::string_view> arguments);

// The window's options, or nothing with the reason in `problem`.
[[nodiscard]] std::optional<WindowOptions> ParseWindowOptions(
    std::span<const std::string_view> arguments, std::string& problem);

}  // namespace glyphwell
