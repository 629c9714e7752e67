#pragma once

#include <string>
#include <string_view>

#include "common/UniqueFd.h"

// POSIX only: the private per-user folder that holds the single-instance lock and the
// instance's socket, shared by SingleInstance_posix.cpp and InstanceChannel_posix.cpp.
namespace glyphwell {

// XDG_RUNTIME_DIR, else a private folder of the user's under the home cache (created 0700
// when missing); a relative value of any of these variables counts as none. Never the shared temp
// folder, where anyone could make the name first. Throws Error when neither can be named.
[[nodiscard]] std::string InstanceFolder();

// The same folder's path, nothing made.
[[nodiscard]] std::string InstanceFolderPath();

// The folder opened without following a link, and checked through what was opened: this
// user's, a folder, and closed to everyone else. Throws Error naming what is wrong.
[[nodiscard]] UniqueFd OpenOwnFolder(const std::string& folder);

// One graphical session is one display: ":0", ":1.0" and "host:2" each get their own name
// (the screen number does not make another session); no '/' nor ':' in it.
[[nodiscard]] std::string SessionName();

[[nodiscard]] std::string Quoted(std::string_view path);

}  // namespace glyphwell

namespace glyphwell {

// Whether the process at the other end of a connected local socket runs as this user
// (SO_PEERCRED on Linux): the instance's socket answers no one else.
[[nodiscard]] bool PeerIsThisUser(int socket);

}  // namespace glyphwell
