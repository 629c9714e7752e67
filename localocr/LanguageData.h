#pragma once

#include <filesystem>
#include <string_view>

namespace glyphwell {

// The languages of the built-in recogniser, in Tesseract's terms.
inline constexpr std::string_view LocalLanguages = "chi_sim+eng";

// The folder of the language data: TESSDATA_PREFIX when set (the folder holding the
// .traineddata files, as Tesseract itself reads it), else the system's tessdata folder
// (on Windows the folder "tessdata" beside the program).
std::filesystem::path LanguageDataFolder();

// Throws Error naming the package to install when a language's data file is missing.
void RequireLanguageData(const std::filesystem::path& folder);

}  // namespace glyphwell
