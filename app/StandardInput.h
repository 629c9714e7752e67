#pragma once

namespace glyphwell {

// From now on until the process ends no core file is written and no other process of the
// user's may read this one's memory (POSIX: not dumpable): a secret is about to be in it.
void KeepMemoryPrivate();

// Whether standard input is a terminal (a console on Windows) rather than a file or a pipe.
bool StandardInputIsTerminal();

// Whether what is typed on the terminal of standard input is shown as it is typed: false
// before a secret is read, true again after it. While it is hidden, an interrupt or a
// hang-up that ends the program shows it again first, and a stop (Ctrl+Z) shows it while
// the program is stopped and hides it again when it goes on (POSIX), so that the terminal
// is never left silent and the secret is never shown. Nothing happens when standard input is no
// terminal.
void ShowStandardInputTyping(bool shown);

}  // namespace glyphwell
