#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace glyphwell {

// The largest set.dat that is read: a real one holds two short lines.
inline constexpr std::size_t MaxTokenCacheBytes = std::size_t{64} << 10;

// set.dat beside the executable.
std::filesystem::path TokenCachePath();

// Rewrites the token cache with the token (protected; no token line when it is empty) and
// its expiry, a local second count. The old file stays whole when the write fails:
// Error("Cannot create file "<file>". <reason>"). A protection failure throws before the
// file is touched.
void SaveTokenCache(const std::filesystem::path& file, std::string_view token, std::int64_t expiry);

// The token of the cache when now is before its time: the clear token, or the empty text
// when the file has no token line or a protected token this account can no longer read
// (that one is never sent). Nothing when the file is missing (or is a folder) or the
// time has come; the field then stays as it is. Throws Error("Cannot open file ...") (also
// for a file that is not a regular one or is larger than MaxTokenCacheBytes, which is not
// read) and the conversion error of a bad time. Never changes the file.
std::optional<std::string> ReadTokenCache(const std::filesystem::path& file, std::int64_t now);

// The message for a token cache that cannot be read where a token is needed: the reason
// (ReadTokenCache's message), which file it is and that deleting it fetches a new token.
std::string DamagedTokenCacheMessage(const std::filesystem::path& file, std::string_view reason);

}  // namespace glyphwell
