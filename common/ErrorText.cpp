#include "common/ErrorText.h"

#include <new>

#include "common/Errors.h"

namespace glyphwell {
namespace {

// What the user reads for one exception: the library's "std::bad_alloc" says nothing to
// a user, so every failed allocation reads the same plain words.
std::string MessageOf(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return "Out of memory";
    }
    return error.what();
}

// The innermost exception of a std::throw_with_nested chain whose message is not empty.
std::string InnermostMessage(const std::exception& error) {
    std::string message = MessageOf(error);
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        std::string innerMessage = InnermostMessage(inner);
        if (!innerMessage.empty()) {
            message = std::move(innerMessage);
        }
    } catch (...) {
    }
    return message;
}

}  // namespace

std::string WithClosingPeriod(std::string message) {
    if (message.empty()) {
        return message;
    }
    // Any byte of a multi-byte UTF-8 sequence is >= 0x80, above '.', as is the code point.
    if (static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        message.push_back('.');
    }
    return message;
}

std::optional<std::string> ErrorReportText(std::exception_ptr error) {
    if (!error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        return WithClosingPeriod(InnermostMessage(e));
    } catch (...) {
        return WithClosingPeriod("Unknown error");
    }
}

}  // namespace glyphwell
