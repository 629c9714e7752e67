#pragma once

#include <filesystem>
#include <vector>

namespace glyphwell {

// Where the built-in recogniser's models are looked for, in order: "models" beside the
// program, where an installed program keeps them (../share/glyphwell/models from the
// program's folder on Debian), and where the build left them (so that a program copied out
// of the build tree still finds them; not for a package's program).
std::vector<std::filesystem::path> ModelFolderCandidates();

// The first candidate that holds every model file (ModelFiles.h). When none does, throws
// Error with MissingModelFileMessage for the first file missing from the first candidate
// that exists as a folder (else from the first candidate).
std::filesystem::path FindModelFolder(const std::vector<std::filesystem::path>& candidates);

}  // namespace glyphwell
