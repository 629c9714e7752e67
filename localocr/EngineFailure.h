#pragma once

#include <string>

namespace glyphwell {

// A recognition the engine module gives up, with the message for the user; the module's
// entry point hands it to the program.
struct EngineFailure {
    std::string message;
};

}  // namespace glyphwell
