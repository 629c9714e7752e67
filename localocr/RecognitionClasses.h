#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace glyphwell {

// The recogniser's output classes as text: class 0 is CTC's blank (empty text), then one
// class a line of the dictionary, then a space. Line ends may be "\n" or "\r\n"; a final
// line end adds no class. Empty for a dictionary with an empty line or no line at all.
std::vector<std::string> RecognitionClasses(std::string_view dictionary);

// The same from the dictionary file; empty when it cannot be read.
std::vector<std::string> LoadRecognitionClasses(const std::filesystem::path& file);

}  // namespace glyphwell
