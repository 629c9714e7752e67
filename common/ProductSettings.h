#pragma once

#include <string_view>

// The product's fixed names and the values its maker chooses. One place to change them.
namespace glyphwell::settings {

inline constexpr std::string_view ProductName = "Glyphwell";  // title, caption, instance lock
// Names this program to the maker's update page: the update link (软件更新) sends it
// directly followed by the version ("?v=Quillon1.04.20191101").
inline constexpr std::string_view SoftwareIdentifier = "Quillon";
// The window's own version text (the caption and the update link). The program's release
// version (--version, the package, the Windows version block) is project(VERSION) in
// CMakeLists.txt, written into app/ProgramVersion.h.
inline constexpr std::string_view VersionText = "1.04.20191101";
inline constexpr std::string_view StyleName = "Sapphire Kamri";

// The maker's update page; the update link appends "?v=" and the software id and version.
inline constexpr std::string_view UpdatePageAddress = "https://glyphwell.example.com/update";
// Appended to the token failure text in the status bar, and shown on the About page.
inline constexpr std::string_view SupportContact = "客服邮箱: support@glyphwell.example.com";
inline constexpr std::string_view MakerWebAddress = "https://glyphwell.example.com";

// The OCR service. GLYPHWELL_SERVICE_HOST ("host" or "host:port") replaces it, and
// GLYPHWELL_CA_BUNDLE names the PEM roots to trust instead of the system's.
inline constexpr std::string_view ServiceHost = "aip.baidubce.com";
inline constexpr int ServicePort = 443;

}  // namespace glyphwell::settings
