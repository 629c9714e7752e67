/*
 * Runs a Python script in a child process over a block of bytes and hands back the bytes it
 * writes. RunPython stores the script and the input in a scratch folder, passes the input and
 * output paths as the script's two arguments, and reads the output before the folder goes. A
 * non-zero status from the command becomes a std::runtime_error that carries the command line.
 */
#include "PythonOracle.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace glyphwell::oracle {
namespace {

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// A folder of its own for one run, removed on every way out.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // string.
        std::string name = (std::filesystem::temp_directory_path() / "glyphwell-oracle-XXXXXX");
        if (mkdtemp(name.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path_ = name;
    }
    ~ScratchFolder() {
        // With an error_code a failed removal is ignored instead of throwing out of the
        // destructor, which would terminate the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

std::string RunPython(std::string_view script, std::string_view input) {
    const ScratchFolder folder;
    const auto scriptPath = folder.Path() / "oracle.py";
    const auto inputPath = folder.Path() / "input.bin";
    const auto outputPath = folder.Path() / "output.bin";
    WriteFile(scriptPath, script);
    WriteFile(inputPath, input);
    const std::string command = std::string(GLYPHWELL_PYTHON) + " '" + scriptPath.string() + "' '" +
                                inputPath.string() + "' '" + outputPath.string() + "'";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("python oracle failed: " + command);
    }
    // A script that succeeds without creating the file yields an empty string.
    std::ifstream in(outputPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace glyphwell::oracle
