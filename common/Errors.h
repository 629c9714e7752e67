#pragma once

#include <stdexcept>
#include <string>

namespace glyphwell {

// A failure whose message is exactly the text the user reads in the error report
// (UTF-8). Layers below the windows throw it; only the application object shows it.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The silent kind: the error report drops it without a word.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace glyphwell
