#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "app/OutputText.h"

namespace glyphwell {

// What the arguments after the program's name ask for.
struct CommandLineRequest {
    enum class Action { Help, Version, Recognize, SetKeys, Where };
    Action action = Action::Help;
    std::string picture;   // for Recognize
    int kind = 0;          // the recognition kind, 0..3 as in the window's list
    bool verbose = false;  // name the engine used on standard error
};

// The request, or nothing with the reason in `problem` ("unknown option --x", ...).
std::optional<CommandLineRequest> ParseCommandLine(std::span<const std::string_view> arguments,
                                                   std::string& problem);

// The text of --help.
std::string UsageText(std::string_view programName);

// Runs the request of the arguments without a window: the recognised lines on `out` (UTF-8,
// one a line, made safe for a terminal when `out` is one: TextForOutput) and 0; any failure's
// message, as the window would report it, on `err` and a non-zero status (2 for arguments it does
// not understand).
int RunCommandLine(std::string_view programName, std::span<const std::string_view> arguments,
                   std::ostream& out, std::ostream& err,
                   OutputTarget outTarget = OutputTarget::FileOrPipe);

}  // namespace glyphwell
