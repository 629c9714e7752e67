#pragma once

#include <string>
#include <vector>

namespace glyphwell {

// The arguments after the program's name, in UTF-8. On Windows main() gets them in the
// ANSI code page, which may not hold a file's name; the wide command line is read instead.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes std::cin, std::cout and std::cerr reach whoever started a run without a window.
// The Windows program is a window program, started without a console: it joins the console
// of the command prompt it was started from, in UTF-8, for each of them that does not
// already come from or go to a file or a pipe. Nothing to do elsewhere.
void UseCallersConsole();

}  // namespace glyphwell
