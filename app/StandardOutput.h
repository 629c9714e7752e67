#pragma once

namespace glyphwell {

// Whether standard output is a terminal (a console on Windows) rather than a file or a
// pipe.
bool StandardOutputIsTerminal();

}  // namespace glyphwell
