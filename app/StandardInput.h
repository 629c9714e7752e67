#pragma once

namespace glyphwell {

// Whether standard input is a terminal (a console on Windows) rather than a file or a pipe.
bool StandardInputIsTerminal();

// Whether what is typed on the terminal of standard input is shown as it is typed: false
// before a secret is read, true again after it. While it is hidden, an interrupt or a
// hang-up that ends the program shows it again first (POSIX), so that the terminal is never
// left silent. Nothing happens when standard input is no terminal.
void ShowStandardInputTyping(bool shown);

}  // namespace glyphwell
