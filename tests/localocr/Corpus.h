#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell::testing {

// One rendered picture of the accuracy corpus and the lines it shows.
struct CorpusPicture {
    std::string name;  // e.g. "chinese-14px-dark"
    int pixelSize = 0;
    PreviewBitmap picture;
    std::vector<std::string> lines;
};

// Renders the corpus (make_corpus.py) into `folder` and reads it back.
std::vector<CorpusPicture> RenderCorpus(const std::filesystem::path& folder);

// The 600x200 capture of four known lines; its file is `folder`/capture.png.
CorpusPicture RenderCapture(const std::filesystem::path& folder);

// A side x side page of small text, hundreds of lines; its file is `folder`/dense-SIDE.png.
PreviewBitmap RenderDensePage(const std::filesystem::path& folder, int side);

// One line of 16 px text `width` pixels across; its file is `folder`/long-WIDTH.png.
CorpusPicture RenderLongLine(const std::filesystem::path& folder, int width);

// 1 - (edit distance between the texts in code points) / (length of the truth), with all
// whitespace left out of both: how many characters came out right. At least 0.
double CharacterAccuracy(const std::vector<std::string>& recognised,
                         const std::vector<std::string>& truth);

}  // namespace glyphwell::testing
