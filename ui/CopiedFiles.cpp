#include "ui/CopiedFiles.h"

#include <optional>

namespace glyphwell {
namespace {

std::optional<unsigned> HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return std::nullopt;
}

// The path of a file: URI of this machine, or nothing.
std::optional<std::string> LocalPath(std::string_view uri) {
    constexpr std::string_view Scheme = "file:";
    if (uri.size() < Scheme.size() || uri.substr(0, Scheme.size()) != Scheme) {
        return std::nullopt;
    }
    uri.remove_prefix(Scheme.size());
    if (uri.starts_with("//")) {
        uri.remove_prefix(2);
        const std::size_t slash = uri.find('/');
        if (slash == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view host = uri.substr(0, slash);
        if (!host.empty() && host != "localhost") {
            return std::nullopt;
        }
        uri.remove_prefix(slash);
    }
    if (!uri.starts_with('/')) {
        return std::nullopt;
    }
    std::string path;
    for (std::size_t at = 0; at < uri.size(); ++at) {
        if (uri[at] == '%' && at + 2 < uri.size()) {
            const std::optional<unsigned> high = HexValue(uri[at + 1]);
            const std::optional<unsigned> low = HexValue(uri[at + 2]);
            if (high && low && (*high | *low) != 0) {
                path += static_cast<char>((*high << 4) | *low);
                at += 2;
                continue;
            }
        }
        path += uri[at];
    }
    // Windows paths come as file:///C:/x.
    if (path.size() >= 3 && path[2] == ':' && path[0] == '/') {
        path.erase(0, 1);
    }
    return path;
}

}  // namespace

std::vector<std::string> LocalFilesOfUriList(std::string_view text) {
    std::vector<std::string> files;
    bool firstLine = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const bool wasFirst = firstLine;
        firstLine = false;
        if (wasFirst && (line == "copy" || line == "cut")) {
            continue;
        }
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        if (std::optional<std::string> path = LocalPath(line)) {
            files.push_back(std::move(*path));
        }
    }
    return files;
}

}  // namespace glyphwell
