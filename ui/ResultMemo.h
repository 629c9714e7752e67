#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringView>
#include <vector>

class QMimeData;

namespace glyphwell {

// The result text as the box holds it. A block of a text document is laid out whole, in
// time that grows faster than its length (a 256 KiB line takes seconds), so no block is
// made longer than needed: whole lines are gathered into one block, joined by line
// separators (U+2028, which copy back as line breaks), up to maxBlock characters; a
// longer line is cut into pieces of maxBlock characters, and each block that continues
// the line of the block before it is listed, so that copying joins them again.
struct DisplayText {
    QString documentText;               // blocks separated by '\n'
    std::vector<int> continuingBlocks;  // in increasing order
};
DisplayText SplitForDisplay(QStringView text, qsizetype maxBlock);

// The result box (Memo1): plain text wrapped at word boundaries or anywhere, shown
// without freezing the window however long its lines; copying gives the text as given.
class ResultMemo : public QPlainTextEdit {
public:
    static constexpr qsizetype MaxBlockCharacters = 4096;

    explicit ResultMemo(QWidget* parent = nullptr);

    // Replaces the whole text (what setPlainText did, line breaks "\n", "\r\n" and "\r").
    void ShowText(QStringView text);

    // The text of the given range of the document as a copy gives it: pieces of a long
    // line joined again, other block ends and line separators as "\n".
    QString TextBetween(int start, int end) const;
    QString Text() const { return TextBetween(0, document()->characterCount() - 1); }

protected:
    QMimeData* createMimeDataFromSelection() const override;
};

}  // namespace glyphwell
