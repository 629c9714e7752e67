#pragma once

#include <string>
#include <string_view>

namespace glyphwell::oracle {

// Runs script with the system's Python (the one with Pillow) as
// `python3 script <input file> <output file>` in a fresh temporary folder and returns what
// the script wrote to the output file. Throws std::runtime_error when the script fails.
std::string RunPython(std::string_view script, std::string_view input);

}  // namespace glyphwell::oracle
