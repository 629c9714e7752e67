#pragma once

namespace glyphwell::testing {

// The OS's numbers of the socket errors the tests provoke, as an exchange reports them
// ("Socket Error # <number>"): errno values on Linux, WSAE... values on Windows.
int ConnectionRefusedNumber();
int ConnectionResetNumber();
}  // namespace glyphwell::testing
