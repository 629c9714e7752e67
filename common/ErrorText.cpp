#include "common/ErrorText.h"

#include "common/Errors.h"

namespace glyphwell {
namespace {

// The innermost exception of a std::throw_with_nested chain whose message is not empty.
std::string InnermostMessage(const std::exception& error) {
    std::string message = error.what();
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
