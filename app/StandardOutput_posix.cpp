/*
 * Asks the system whether standard output's descriptor refers to a terminal.
 */
#include <unistd.h>

#include "app/StandardOutput.h"

namespace glyphwell {

bool StandardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace glyphwell
