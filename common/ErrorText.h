#pragma once

#include <exception>
#include <optional>
#include <string>

namespace glyphwell {

// The text of the standard error report for an escaped exception, or nothing when the
// exception is the silent kind. A nested exception reports its innermost non-empty message.
std::optional<std::string> ErrorReportText(std::exception_ptr error);

// Appends "." when the message is not empty and its last character's code lies above
// that of "." (so "!", ")", " " and "." are left alone). Message in UTF-8.
std::string WithClosingPeriod(std::string message);

}  // namespace glyphwell
