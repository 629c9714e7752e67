#pragma once

namespace glyphwell {

// The hexadecimal digit of a value's low four bits: "0".."9", then "A".."F".
constexpr char UpperHexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0x0F];
}

// The same digit with "a".."f" in lower case.
constexpr char LowerHexDigit(unsigned value) {
    const char digit = UpperHexDigit(value);
    return digit >= 'A' ? static_cast<char>(digit - 'A' + 'a') : digit;
}

}  // namespace glyphwell
