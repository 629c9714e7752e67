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

// The set.dat of this run (store/SettingsPlace.h: beside the executable, or in the user's
// cache folder for an installed program). Throws Error when there is no place for it.
std::filesystem::path TokenCachePath();

// Rewrites the token cache with the token (protected; no token line when it is empty) and
// its expiry, a local second count. The old file stays whole when the write fails:
// Error("Cannot create file "<file>". <reason>"). A protection failure throws before the
// file is touched; a missing folder is made first (FileAccess.h CreateFolderFor).
void SaveTokenCache(const std::filesystem::path& file, std::string_view token, std::int64_t expiry);

// Forgets the cached token as a refused one is forgotten: an existing cache is rewritten with
// no token and the time `now`, so that no start takes a token from it; a missing one (or a
// folder in its place) stays as it is. SaveTokenCache's errors.
void ForgetCachedToken(const std::filesystem::path& file, std::int64_t now);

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
