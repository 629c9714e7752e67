#include "ui/ResultMemo.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <memory>

#include "common/ParagraphText.h"
#include "ui/Utf8QString.h"

namespace glyphwell {
namespace {

// Blocks that continue the line of the block before them carry this user state.
constexpr int ContinuingBlock = 1;

bool IsBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

// The length of the line break at `at` ("\r\n" counts as one break), or 0.
qsizetype BreakLength(QStringView text, qsizetype at) {
    if (at >= text.size() || !IsBreak(text[at])) {
        return 0;
    }
    return text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
}

qsizetype LineCount(QStringView text) {
    qsizetype count = 1;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype breakLength = BreakLength(text, at);
        count += breakLength > 0 ? 1 : 0;
        at += std::max<qsizetype>(breakLength, 1);
    }
    return count;
}

}  // namespace

DisplayText SplitForDisplay(QStringView text, qsizetype maxBlock, LineBlocks lineBlocks) {
    DisplayText display;
    display.documentText.reserve(text.size());
    int block = 0;
    qsizetype blockLength = 0;  // characters in the block so far, line separators included
    bool blockHasLine = false;
    qsizetype at = 0;
    for (;;) {
        qsizetype lineEnd = at;
        while (lineEnd < text.size() && !IsBreak(text[lineEnd])) {
            ++lineEnd;
        }
        QStringView line = text.mid(at, lineEnd - at);
        if (blockHasLine && lineBlocks == LineBlocks::Gathered &&
            blockLength + 1 + line.size() <= maxBlock) {
            display.documentText += QChar::LineSeparator;  // same block, next line
            ++blockLength;
        } else if (blockHasLine) {
            display.documentText += u'\n';
            ++block;
            blockLength = 0;
        }
        blockHasLine = true;
        // A line longer than a block: pieces of maxBlock, each a block of its own, never
        // cutting a surrogate pair.
        while (blockLength + line.size() > maxBlock) {
            qsizetype piece = maxBlock - blockLength;
            if (piece > 1 && line[piece - 1].isHighSurrogate()) {
                --piece;
            }
            display.documentText += line.first(piece);
            line = line.sliced(piece);
            display.documentText += u'\n';
            ++block;
            display.continuingBlocks.push_back(block);
            blockLength = 0;
        }
        display.documentText += line;
        blockLength += line.size();
        const qsizetype breakLength = BreakLength(text, lineEnd);
        if (breakLength == 0) {
            break;
        }
        at = lineEnd + breakLength;
    }
    return display;
}

ResultMemo::ResultMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void ResultMemo::ShowText(QStringView text) {
    const LineBlocks lineBlocks =
        LineCount(text) > MaxLinesOfTheirOwn ? LineBlocks::Gathered : LineBlocks::OneEach;
    Show(SplitForDisplay(text, MaxBlockCharacters, lineBlocks));
}

void ResultMemo::Show(const DisplayText& display) {
    setPlainText(display.documentText);
    for (const int number : display.continuingBlocks) {
        document()->findBlockByNumber(number).setUserState(ContinuingBlock);
    }
}

QString ResultMemo::TextBetween(int start, int end) const {
    QString text;
    QTextBlock block = document()->findBlock(start);
    while (block.isValid() && block.position() <= end) {
        if (block.position() > start && block.userState() != ContinuingBlock) {
            text += u'\n';
        }
        const int from = std::max(start - block.position(), 0);
        const int to = std::min(end - block.position(), block.length() - 1);
        if (to > from) {
            text += block.text().mid(from, to - from);
        }
        block = block.next();
    }
    // As a plain copy gives them: line separators as line breaks, no-break spaces as spaces.
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::Nbsp, u' ');
    return text;
}

QMimeData* ResultMemo::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    // Ownership passes to the caller, as the override's contract says.
    auto mime = std::make_unique<QMimeData>();
    mime->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return mime.release();
}

void ResultMemo::CopyAsParagraph() {
    const QTextCursor cursor = textCursor();
    const QString text = cursor.hasSelection()
                             ? TextBetween(cursor.selectionStart(), cursor.selectionEnd())
                             : Text();
    QGuiApplication::clipboard()->setText(Utf8(JoinIntoParagraphs(text.toStdString())));
}

std::unique_ptr<QMenu> ResultMemo::ContextMenu(const QPoint& position) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu(position));
    menu->addSeparator();
    QAction* copyAsParagraph =
        menu->addAction(QStringLiteral("复制为一段"), this, &ResultMemo::CopyAsParagraph);
    copyAsParagraph->setEnabled(!document()->isEmpty());
    return menu;
}

void ResultMemo::contextMenuEvent(QContextMenuEvent* event) {
    // As the standard menu is shown: without a loop of its own, freed when it closes (or
    // with the box, its parent).
    std::unique_ptr<QMenu> menu = ContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu.release()->popup(event->globalPos());
}

}  // namespace glyphwell
