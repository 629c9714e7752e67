/*
 * Checks where the model files are looked for and which message a missing one gives. The
 * candidates come as an ordered list of folders; FindModelFolder returns the first one that holds
 * every file, or throws an Error naming a single file. The tests build such folders from stub
 * files, so presence is what counts here and not contents.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "common/ExecutableDirectory.h"
#include "localocr/ModelFiles.h"
#include "localocr/ModelFolder.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell {
namespace {

// Writes the first `files` entries of ModelFiles, so the count must not exceed the list's size. It
// may be called again to complete a folder it left incomplete.
void Fill(const std::filesystem::path& folder, std::size_t files = ModelFiles.size()) {
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < files; ++i) {
        std::ofstream(folder / ModelFiles[i]) << "x";
    }
}

std::string MessageOf(const std::vector<std::filesystem::path>& candidates) {
    try {
        FindModelFolder(candidates);
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

std::string MissingMessage(const std::filesystem::path& file) {
    return "本地识别缺少模型文件 " + file.string() + "，请运行 tools/fetch-models.sh 并重新构建。";
}

TEST(ModelFolder, BesideTheProgramThenInstalledThenBuilt) {
    const std::vector<std::filesystem::path> candidates = ModelFolderCandidates();
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], ExecutableDirectory() / "models");
    // An installed program in <prefix>/bin looks in <prefix>/share/glyphwell/models, wherever
    // the prefix was moved to (cmake --install --prefix, a package's staging folder).
    const std::filesystem::path installed =
        std::filesystem::path(GLYPHWELL_INSTALL_FULL_DATADIR "/glyphwell/models")
            .lexically_relative(GLYPHWELL_INSTALL_FULL_BINDIR);
    // With bin and share side by side the relative path is ../share/glyphwell/models, and
    // normalising turns /opt/x/bin/../share into /opt/x/share.
    EXPECT_EQ(candidates[1], (ExecutableDirectory() / installed).lexically_normal());
    EXPECT_EQ(candidates[2], std::filesystem::path(GLYPHWELL_MODELS_BUILT));
}

TEST(ModelFolder, TheFirstFolderHoldingEveryFileWins) {
    const glyphwell::testing::TemporaryFolder root;
    const std::filesystem::path beside = root / "beside";
    const std::filesystem::path installed = root / "installed";
    const std::filesystem::path built = root / "built";
    Fill(installed);
    Fill(built);
    // The first candidate does not even exist yet and is passed over without an error.
    EXPECT_EQ(FindModelFolder({beside, installed, built}), installed);
    Fill(beside, ModelFiles.size() - 1);  // incomplete: passed over
    EXPECT_EQ(FindModelFolder({beside, installed, built}), installed);
    Fill(beside);
    EXPECT_EQ(FindModelFolder({beside, installed, built}), beside);
}

TEST(ModelFolder, AMissingFileIsNamedWithTheCommandThatBringsIt) {
    const glyphwell::testing::TemporaryFolder root;
    const std::filesystem::path beside = root / "beside";
    const std::filesystem::path built = root / "built";
    // No folder at all: the file beside the program.
    EXPECT_EQ(MessageOf({beside, built}), MissingMessage(beside / ModelFiles[0]));
    // The first folder there is, and its first missing file.
    Fill(built, 2);
    // The folder beside still does not exist, so built is named. It holds entries 0 and 1, which
    // makes entry 2 the first one missing.
    EXPECT_EQ(MessageOf({beside, built}), MissingMessage(built / ModelFiles[2]));
}

}  // namespace
}  // namespace glyphwell
