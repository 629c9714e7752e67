/*
 * Runs a Python script as a separate process and exchanges data with it through files: script and
 * input are written to a temporary folder, the shell command gets the three paths, and the output
 * file is read back once the command has succeeded.
 */
#include "tests/support/PythonOracle.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/TemporaryFolder.h"

namespace glyphwell::oracle {
namespace {

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    // Binary mode keeps line ends and other bytes as given.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace

std::string RunPython(std::string_view script, std::string_view input) {
    // Must outlive the command and the reading below, as its destructor removes the files.
    const testing::TemporaryFolder folder;
    const auto scriptPath = folder.Path() / "oracle.py";
    const auto inputPath = folder.Path() / "input.bin";
    const auto outputPath = folder.Path() / "output.bin";
    WriteFile(scriptPath, script);
    WriteFile(inputPath, input);
    const std::string command = std::string(GLYPHWELL_SUPPORT_PYTHON) + " '" + scriptPath.string() +
                                "' '" + inputPath.string() + "' '" + outputPath.string() + "'";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("python oracle failed: " + command);
    }
    std::ifstream in(outputPath, std::ios::binary);
    // The result is an empty string if the script made no output file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace glyphwell::oracle
