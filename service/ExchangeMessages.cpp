/*
 * Builds the failure texts that carry a run-time value, joining the parts unchanged.
 */
#include "service/ExchangeMessages.h"

namespace glyphwell {

std::string SocketErrorMessage(int errorNumber, std::string_view description) {
    std::string message = "Socket Error # ";
    message += std::to_string(errorNumber);
    // With 11001 and "Host not found." the user reads "Socket Error # 11001", then the description
    // on its own line.
    message += "\r\n";
    message += description;
    return message;
}

std::string EncodedReplyMessage(std::string_view headerLine) {
    return "Invalid reply: " + std::string(headerLine);
}

}  // namespace glyphwell
