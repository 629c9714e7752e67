#pragma once

#include <QMenu>
#include <QPlainTextEdit>
#include <QPoint>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

class QContextMenuEvent;
class QMimeData;

namespace glyphwell {

// How lines become blocks of the box's document. A block end is what assistive technology
// reads as a line break, so each line is a block of its own (OneEach) unless there are so
// many that the blocks alone would slow the window down (each costs about ten times what a
// gathered line costs to show): then whole lines are Gathered into one block, joined by
// line separators (U+2028, which a copy gives back as line breaks), up to maxBlock
// characters.
enum class LineBlocks { OneEach, Gathered };

// The result text as the box holds it. A block of a text document is laid out whole, in
// time that grows faster than its length (a 256 KiB line takes seconds), so a line longer
// than maxBlock characters is cut into pieces of maxBlock characters, each a block of its
// own; each block that continues the line of the block before it is listed, so that
// copying joins them again.
struct DisplayText {
    QString documentText;               // blocks separated by '\n'
    std::vector<int> continuingBlocks;  // in increasing order
};
DisplayText SplitForDisplay(QStringView text, qsizetype maxBlock, LineBlocks lineBlocks);

// The result box (Memo1): plain text wrapped at word boundaries or anywhere, shown
// without freezing the window however long its lines; copying gives the text as given.
// Its context menu adds 复制为一段 to the standard items.
class ResultMemo : public QPlainTextEdit {
public:
    static constexpr qsizetype MaxBlockCharacters = 4096;
    // A text of more lines has them gathered into blocks. Up to this many, one block per
    // line adds some tens of milliseconds at most (bench_result_memo).
    static constexpr qsizetype MaxLinesOfTheirOwn = 10000;

    explicit ResultMemo(QWidget* parent = nullptr);

    // Replaces the whole text (what setPlainText did, line breaks "\n", "\r\n" and "\r").
    void ShowText(QStringView text);
    // Shows a text split beforehand, as ShowText does after splitting it.
    void Show(const DisplayText& display);

    // The text of the given range of the document as a copy gives it: pieces of a long
    // line joined again, other block ends and line separators as "\n".
    QString TextBetween(int start, int end) const;
    QString Text() const { return TextBetween(0, document()->characterCount() - 1); }

    // The text of the selection, or the whole text when nothing is selected, joined into
    // paragraphs (JoinIntoParagraphs) and put on the clipboard.
    void CopyAsParagraph();
    // The standard context menu (`position`, the mouse's, matters to it only for links,
    // which plain text has none of), then a separator and 复制为一段, which is off while the
    // box is empty.
    std::unique_ptr<QMenu> ContextMenu(const QPoint& position);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace glyphwell
