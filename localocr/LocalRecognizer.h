#pragma once

#include <string>
#include <vector>

#include "imaging/PreviewBitmap.h"
#include "localocr/LocalOcrAbi.h"

namespace glyphwell {

// The engine the program uses: the engine module, opened at the first call and kept for
// the life of the process. Safe from any thread; throws Error when it cannot be opened (and
// tries again at the next call).
GlyphwellOcrRecognizeFunction LocalOcrEngine();

// The built-in recogniser: readies the picture for the engine and tidies its lines.
class LocalRecognizer {
public:
    // `engine` null: LocalOcrEngine(), opened at the first recognition that needs it.
    explicit LocalRecognizer(GlyphwellOcrRecognizeFunction engine = nullptr);

    // The recognised text lines in reading order, spaces between CJK characters removed.
    // A picture without anything that could be text (empty, blank, fully transparent)
    // gives no lines. Throws Error with the user's message when the picture is too large,
    // the engine's data is missing, or the engine cannot be opened or fails; a recognition
    // ends at the time limit (RecognitionTimeLimit.h).
    std::vector<std::string> Recognise(const PreviewBitmap& picture) const;

private:
    GlyphwellOcrRecognizeFunction engine_;
};

}  // namespace glyphwell
