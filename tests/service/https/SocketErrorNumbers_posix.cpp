/*
 * Hands out the errno constants for a refused and a reset connection, unchanged.
 */
#include <cerrno>

#include "tests/service/https/SocketErrorNumbers.h"

namespace glyphwell::testing {

int ConnectionRefusedNumber() {
    return ECONNREFUSED;
}

int ConnectionResetNumber() {
    return ECONNRESET;
}

}  // namespace glyphwell::testing
