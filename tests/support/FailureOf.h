#pragma once

#include <string>

#include "common/Errors.h"

namespace glyphwell::testing {

// The message of the Error that `call` fails with, or "(no failure)".
template <class Call>
std::string FailureOf(Call call) {
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no failure)";
}

}  // namespace glyphwell::testing
