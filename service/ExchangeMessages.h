#pragma once

#include <string>
#include <string_view>

namespace glyphwell {

// The texts an HTTPS exchange fails with, as the user reads them.
inline constexpr std::string_view ReadTimedOutMessage = "Read timed out.";
inline constexpr std::string_view ConnectTimedOutMessage = "Connect timed out.";
inline constexpr std::string_view ClosedGracefullyMessage = "Connection Closed Gracefully.";
inline constexpr std::string_view CouldNotLoadTlsMessage = "Could not load SSL library.";
inline constexpr std::string_view TlsFailurePrefix = "Error connecting with SSL.\r\n";
inline constexpr std::string_view ReplyTooLargeMessage = "The reply is larger than 16 MiB";
inline constexpr std::string_view ReplyHeaderTooLargeMessage = "The reply's header is too large";
// A reply body that is not valid UTF-8 (PostHttpsText).
inline constexpr std::string_view NoUnicodeMappingMessage =
    "No mapping for the Unicode character exists in the target multi-byte code page";

// A reply whose body comes packed (gzip, deflate, ...): "Invalid reply: " and the header
// line that says so, e.g. "Invalid reply: Transfer-Encoding: gzip".
std::string EncodedReplyMessage(std::string_view headerLine);

// A host name that does not resolve has no OS error number; it is reported with the
// number and text Windows sockets give it, the same on every platform.
inline constexpr int HostNotFoundErrorNumber = 11001;
inline constexpr std::string_view HostNotFoundDescription = "Host not found.";

// "Socket Error # <number>" CR LF <description>.
std::string SocketErrorMessage(int errorNumber, std::string_view description);

// The description of an OS socket error number, in English, ending with ".".
std::string SocketErrorDescription(int osError);

}  // namespace glyphwell
