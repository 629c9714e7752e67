#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glyphwell {

// The local files a list of copied or dragged files names, in its order: a `text/uri-list`
// (one URI a line, CR LF or LF, "#" lines are comments) or a `x-special/gnome-copied-files`
// (a first line "copy" or "cut", then the URIs). Only `file:` URIs of this machine (no host,
// or "localhost") count; their %-escapes are decoded into the path's bytes. Other URIs
// (http:, smb:, ...) and lines that are no URI are left out.
[[nodiscard]] std::vector<std::string> LocalFilesOfUriList(std::string_view text);

}  // namespace glyphwell
