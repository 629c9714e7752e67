#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace glyphwell {

// The command line's recognition: the picture file (JPEG, PNG, GIF, BMP, WebP or TIFF, by content)
// through the engine a press in the window would use with the same settings files beside
// the program: the cloud service when a token is cached or an AppID is set (a token fetched
// and cached first when none is), else the built-in recogniser. Returns the result lines;
// throws Error with the message the window would show. With `notes`, one line there names
// the engine chosen and why, before it runs. A fetched token that cannot be kept in set.dat
// is used all the same, and `warnings` gets TokenNotKeptMessage once.
std::vector<std::string> RecognisePictureFile(const std::filesystem::path& file, int kind,
                                              std::ostream* notes = nullptr,
                                              std::ostream* warnings = nullptr);

// The write's failure, then that the token served this run only.
std::string TokenNotKeptMessage(std::string_view failure);

}  // namespace glyphwell
