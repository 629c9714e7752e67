/*
 * Hands out the Winsock codes for a refused and a reset connection, unchanged.
 */
#include <winsock2.h>

#include "tests/service/https/SocketErrorNumbers.h"

namespace glyphwell::testing {

int ConnectionRefusedNumber() {
    return WSAECONNREFUSED;
}

int ConnectionResetNumber() {
    return WSAECONNRESET;
}

}  // namespace glyphwell::testing
