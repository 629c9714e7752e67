#pragma once

#include <string>
#include <string_view>

namespace glyphwell {

// Where the command line's standard output goes.
enum class OutputTarget { Terminal, FileOrPipe };

// Recognised text (UTF-8, as the service or the recogniser gave it) as it is written to
// standard output. A file or a pipe gets it exactly, NUL bytes left out, since scripts rely
// on the bytes. A terminal would obey what a reply smuggles in (escape sequences, a
// carriage return that overwrites, a right-to-left override that reorders), so there
// every control character is shown in visible form instead: C0 controls but the tab, DEL
// and bytes of no UTF-8 sequence as "\x1b", C1 controls and the bidirectional embeddings,
// overrides and isolates (U+202A-U+202E, U+2066-U+2069) as "\u202e". All else stays.
std::string TextForOutput(std::string_view text, OutputTarget target);

}  // namespace glyphwell
