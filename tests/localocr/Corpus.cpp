#include "tests/localocr/Corpus.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "common/Utf8Text.h"
#include "imaging/PictureFile.h"
#include "tests/support/ChildProcess.h"

// The folder where the build rendered what a test target reads; none for the others.
#ifndef GLYPHWELL_TEST_CORPUS_BUILT
#define GLYPHWELL_TEST_CORPUS_BUILT ""
#endif

namespace glyphwell::testing {
namespace {

constexpr std::string_view RenderedByTheBuild = GLYPHWELL_TEST_CORPUS_BUILT;

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The size comes from the digits between the last dash before "px" and the "px" itself: in
// "chinese-14px-dark" these stand at 7 and 10, which leaves "14". A name without "px", such as
// "capture", keeps size 0.
CorpusPicture Read(const std::filesystem::path& png) {
    CorpusPicture entry;
    entry.name = png.stem().string();
    const std::size_t size = entry.name.find("px");
    if (size != std::string::npos) {
        const std::size_t dash = entry.name.rfind('-', size);
        entry.pixelSize = std::stoi(entry.name.substr(dash + 1, size - dash - 1));
    }
    entry.picture = LoadPictureFile(png, PictureKind::Png);
    entry.lines = ReadLines(std::filesystem::path(png).replace_extension(".txt"));
    return entry;
}

// Lines are joined without a separator, so text split into other lines than the truth loses no
// accuracy.
std::u32string CodePointsWithoutSpaces(const std::vector<std::string>& lines) {
    std::u32string codes;
    for (const std::string& line : lines) {
        std::string_view rest = line;
        while (!rest.empty()) {
            std::size_t length = 0;
            const char32_t code = DecodeUtf8Sequence(rest, length);
            if (code != U' ' && code != U'\t' && code != U'\r' && code != U'\n') {
                codes.push_back(code);
            }
            rest.remove_prefix(length);
        }
    }
    return codes;
}

// The folder holding what make_corpus.py renders for `what` (the whole corpus when null),
// `file` among it: `folder`, rendered now, unless the build rendered it already
// (GLYPHWELL_TEST_CORPUS_BUILT: every case runs in a process of its own, and rendering takes
// a second or more). A test under Wine cannot learn whether a Python program it started
// succeeded: GLYPHWELL_TEST_CORPUS then names the folder where the Linux side rendered all
// of it beforehand (tools/windows/test.sh).
std::filesystem::path Rendered(const std::filesystem::path& folder, const char* what, int size = 0,
                               std::string_view file = "") {
    if (const char* written = std::getenv("GLYPHWELL_TEST_CORPUS");
        written != nullptr && *written != '\0') {
        return written;
    }
    if (const std::filesystem::path built = RenderedByTheBuild;
        !built.empty() && !file.empty() && std::filesystem::is_regular_file(built / file)) {
        return built;
    }
    std::vector<std::string> command{
        GLYPHWELL_PYTHON, GLYPHWELL_SOURCE_DIR "/tests/localocr/make_corpus.py", folder.string()};
    if (what != nullptr) {
        command.emplace_back(what);
    }
    if (size > 0) {
        command.push_back(std::to_string(size));
    }
    RunOrThrow(command);
    return folder;
}

}  // namespace

std::vector<CorpusPicture> RenderCorpus(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> pngs;
    for (const auto& entry : std::filesystem::directory_iterator(Rendered(folder, nullptr))) {
        // The corpus's own pictures, <text>-<size>px-<theme>.png, not the other renderings
        // that a folder filled beforehand holds too.
        if (entry.path().extension() == ".png" &&
            entry.path().stem().string().find("px-") != std::string::npos) {
            pngs.push_back(entry.path());
        }
    }
    std::sort(pngs.begin(), pngs.end());
    std::vector<CorpusPicture> corpus;
    for (const auto& png : pngs) {
        corpus.push_back(Read(png));
    }
    return corpus;
}

CorpusPicture RenderCapture(const std::filesystem::path& folder) {
    return Read(Rendered(folder, "capture", 0, "capture.png") / "capture.png");
}

PreviewBitmap RenderDensePage(const std::filesystem::path& folder, int side) {
    const std::string file = "dense-" + std::to_string(side) + ".png";
    return LoadPictureFile(Rendered(folder, "dense", side, file) / file, PictureKind::Png);
}

CorpusPicture RenderLongLine(const std::filesystem::path& folder, int width) {
    const std::string file = "long-" + std::to_string(width) + ".png";
    return Read(Rendered(folder, "long", width, file) / file);
}

double CharacterAccuracy(const std::vector<std::string>& recognised,
                         const std::vector<std::string>& truth) {
    const std::u32string a = CodePointsWithoutSpaces(recognised);
    const std::u32string b = CodePointsWithoutSpaces(truth);
    // Two rows of the edit distance table are enough: previous[j] is the distance from the first i
    // - 1 code points of `a` to the first j of `b`. For "ab" against "abc" the result is 1, an
    // accuracy of 2/3.
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        }
        std::swap(previous, current);
    }
    // An empty truth would divide by zero below, so it counts as right only when nothing was
    // recognised.
    if (b.empty()) {
        return a.empty() ? 1.0 : 0.0;
    }
    const double errors = static_cast<double>(previous[b.size()]);
    // Surplus text can cost more edits than the truth has characters: "abcd" against "x" gives 1 -
    // 4 = -3, raised to 0.
    return std::max(0.0, 1.0 - errors / static_cast<double>(b.size()));
}

}  // namespace glyphwell::testing
