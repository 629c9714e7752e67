#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/TextDecoding.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell::testing_support {

inline void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's text as UTF-8, whatever encoding the platform wrote it in (a byte-order mark
// says which; otherwise the ANSI code page).
inline std::string ReadText(const std::filesystem::path& file) {
    return DecodeTextFile(ReadBytes(file));
}

using testing::PermissionsAreIgnored;

// Each test gets its own folder, and its own per-user key location inside it: the key
// location is read from the environment at every call.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temp_ / "home");
        testing::SetVariable("HOME", (temp_ / "home").string());
        testing::SetVariable("XDG_DATA_HOME", (temp_ / "data").string());
    }
    std::filesystem::path KeyFolder() const { return temp_ / "data" / "Glyphwell"; }

    testing::TemporaryFolder temp_;
};

}  // namespace glyphwell::testing_support
