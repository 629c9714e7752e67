// Recognised lines joined into paragraphs: what goes between two lines, by what ends the
// one and starts the other, in Chinese, English, mixed text, full-width and half-width
// punctuation.
#include <gtest/gtest.h>

#include <string>

#include "common/ParagraphText.h"

namespace glyphwell {
namespace {

// One row of the table, compared byte for byte: lines is the whole input with its breaks,
// paragraph the whole result. The label only names the row in a failure, so changing it changes no
// check.
struct JoinCase {
    const char* label;
    // Built from a plain literal, so a row ends at its first zero byte and cannot hold one inside.
    std::string lines;
    std::string paragraph;
};

// Rows differ by one detail, so a pair shows a rule. After a line-end hyphen, "recog-" and
// "nition" close up, "Jean-" and "Paul" keep it before a capital, "2019-" and "2020" before a
// digit, and "state-of-the-" because the word already has hyphens. A soft hyphen goes even before
// a capital. A line break in the expected text separates two paragraphs, however many blank lines
// stood there. When adding rows, note that \xFF takes in every hex digit after it, so a letter
// such as c may not follow directly.
const JoinCase JoinCases[] = {
    // Chinese: nothing between, whatever ends the line.
    {"Chinese", "识别结果的第一行\n接着第二行\n第三行结束。",
     "识别结果的第一行接着第二行第三行结束。"},
    {"Chinese, full-width comma", "你好，\n世界！", "你好，世界！"},
    {"Chinese, half-width comma", "你好,\n世界", "你好,世界"},
    {"Chinese, closing quote", "他说：“你好”\n然后走了", "他说：“你好”然后走了"},
    {"Chinese, opening quote", "他说：\n“你好”", "他说：“你好”"},
    {"Chinese, book title marks", "请阅读《\n论语》", "请阅读《论语》"},
    {"Japanese kana", "これは\nテストです", "これはテストです"},
    // English: one space between words, none before closing punctuation.
    {"English", "The quick brown\nfox jumps over\nthe lazy dog.",
     "The quick brown fox jumps over the lazy dog."},
    {"English, comma at the end", "Hello,\nworld", "Hello, world"},
    {"English, full stop at the end", "It ends.\nNext one", "It ends. Next one"},
    {"English, closing punctuation first", "word\n, next", "word, next"},
    {"English, opening bracket at the end", "see (\nbelow)", "see (below)"},
    {"English, bracket starting the line", "see\n(below)", "see (below)"},
    {"English, curly quotes", "He said “hi”\nand left", "He said “hi” and left"},
    {"English, ellipsis", "wait…\nwhat", "wait… what"},
    {"English, em dash", "word—\nnext", "word—next"},
    {"English, slash", "https://example.com/\npath", "https://example.com/path"},
    {"English, full-width comma", "Hello，\nworld", "Hello，world"},
    // Hyphens at a line end.
    {"hyphenated word", "recog-\nnition", "recognition"},
    {"hyphenated word with accents", "Straßen-\nbahn", "Straßenbahn"},
    {"hyphen before a capital", "Jean-\nPaul", "Jean-Paul"},
    {"hyphen before a digit", "COVID-\n19", "COVID-19"},
    {"number range", "2019-\n2020", "2019-2020"},
    {"compound already hyphenated", "state-of-the-\nart", "state-of-the-art"},
    {"hyphen as a dash", "this -\nthat", "this - that"},
    {"Unicode hyphen", "recog\u2010\nnition", "recognition"},
    {"soft hyphen", "recog\u00AD\nNition", "recogNition"},
    {"hyphen after Chinese", "中文-\n文本", "中文-文本"},
    // Digits.
    {"digits between words", "Windows\n10", "Windows 10"},
    {"numbers", "1234\n5678", "1234 5678"},
    {"digits beside Chinese", "共有\n3个", "共有3个"},
    {"Chinese after digits", "第100\n页", "第100页"},
    // Mixed lines: nothing where either side is CJK.
    {"Latin then Chinese", "使用\nPython编程", "使用Python编程"},
    {"Chinese then Latin", "Python\n编程", "Python编程"},
    {"mixed inside lines", "我们用 OCR\n识别 text", "我们用 OCR识别 text"},
    {"Latin comma then Chinese", "Hello,\n世界", "Hello,世界"},
    {"full-width letters", "ＡＢＣ\nDEF", "ＡＢＣDEF"},
    {"Korean keeps its spaces", "안녕하세요\n세계", "안녕하세요 세계"},
    {"Greek", "αβγ\nδεζ", "αβγ δεζ"},
    // Spaces at the line ends, and blank lines.
    {"spaces at the ends", "  Hello  \n\t world \u3000", "Hello world"},
    {"ideographic spaces", "\u3000\u3000第一段\u3000\n第二行", "第一段第二行"},
    {"blank line ends a paragraph", "first\nline\n\nsecond\npara", "first line\nsecond para"},
    {"several blank lines", "一\n\n \n\u3000\n二", "一\n二"},
    {"blank lines at the ends", "\n\n only \n\n", "only"},
    {"nothing", "", ""},
    {"blank only", " \n\t\n", ""},
    {"one line", "one line", "one line"},
    {"line breaks of every kind", "a\r\nb\rc\u2028d\u2029e", "a b c d e"},
    {"inner spaces kept", "two  spaces\nhere", "two  spaces here"},
    {"punctuation only line", "word\n---\nnext", "word --- next"},
    {"bytes that are not UTF-8", "ab\xFF\ncd", "ab\xFF cd"},
};

// The rows do not depend on each other, so they can be added or reordered freely.
TEST(JoinIntoParagraphs, JoinsEachPairOfLinesByWhatEndsAndStartsThem) {
    for (const JoinCase& c : JoinCases) {
        // Lasts until the end of this pass of the loop, so a failure carries the label of its own
        // row only.
        SCOPED_TRACE(c.label);
        // An EXPECT rather than an ASSERT: one wrong row does not hide the rows after it. A stray
        // space or a trailing line break fails too, as "only" must come back bare from between
        // blank lines.
        EXPECT_EQ(JoinIntoParagraphs(c.lines), c.paragraph);
    }
}

}  // namespace
}  // namespace glyphwell
