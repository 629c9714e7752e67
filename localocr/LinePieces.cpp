#include "localocr/LinePieces.h"

#include <algorithm>
#include <cstdint>
#include <opencv2/imgproc.hpp>

namespace glyphwell {
namespace {

// How far a column's lightest and darkest pixels may lie apart and still count as a gap
// in the ink: anti-aliased edges leave a little shade beside the strokes.
constexpr int QuietSpread = 16;

// The lightest minus the darkest pixel of each column.
std::vector<int> ColumnSpreads(const cv::Mat& line) {
    cv::Mat grey = line;
    if (line.channels() == 3) {
        cv::cvtColor(line, grey, cv::COLOR_BGR2GRAY);
    }
    cv::Mat lightest;
    cv::Mat darkest;
    cv::reduce(grey, lightest, 0, cv::REDUCE_MAX);
    cv::reduce(grey, darkest, 0, cv::REDUCE_MIN);
    std::vector<int> spreads(static_cast<std::size_t>(line.cols));
    for (int column = 0; column < line.cols; ++column) {
        spreads[static_cast<std::size_t>(column)] =
            lightest.at<std::uint8_t>(0, column) - darkest.at<std::uint8_t>(0, column);
    }
    return spreads;
}

struct Gap {
    int begin = 0;
    int end = 0;
};

// The widest run of the quietest columns in [first, last); the leftmost of equal runs.
Gap WidestQuietGap(const std::vector<int>& spreads, int first, int last) {
    const int quietest = *std::min_element(spreads.begin() + first, spreads.begin() + last);
    Gap widest{first, first};
    int runBegin = -1;
    for (int column = first; column <= last; ++column) {
        const bool quiet =
            column < last && spreads[static_cast<std::size_t>(column)] <= quietest + QuietSpread;
        if (quiet && runBegin < 0) {
            runBegin = column;
        } else if (!quiet && runBegin >= 0) {
            if (column - runBegin > widest.end - widest.begin) {
                widest = {runBegin, column};
            }
            runBegin = -1;
        }
    }
    return widest;
}

}  // namespace

std::vector<ColumnRun> InkGapColumns(const cv::Mat& line) {
    if (line.cols == 0) {
        return {};
    }
    const std::vector<int> spreads = ColumnSpreads(line);
    const auto [quietest, loudest] = std::minmax_element(spreads.begin(), spreads.end());
    // JPEG's ringing leaves a shade beside high-contrast strokes: a quarter of the line's
    // contrast still counts as quiet.
    const int quiet = *quietest + std::max(QuietSpread, (*loudest - *quietest) / 4);
    std::vector<ColumnRun> gaps;
    int runBegin = -1;
    bool inkSeen = false;
    for (int column = 0; column < line.cols; ++column) {
        const bool silent = spreads[static_cast<std::size_t>(column)] <= quiet;
        if (silent && runBegin < 0 && inkSeen) {
            runBegin = column;
        } else if (!silent) {
            if (runBegin >= 0) {
                gaps.push_back({runBegin, column});
                runBegin = -1;
            }
            inkSeen = true;
        }
    }
    return gaps;  // a run still open at the end is the margin after the last ink
}

std::vector<LinePiece> LinePieces(const cv::Mat& line, int maximumWidth) {
    if (line.cols <= maximumWidth) {
        return {{0, line.cols, false}};
    }
    const std::vector<int> spreads = ColumnSpreads(line);
    // A gap a quarter of the line's height across is a space between words.
    const int wordSpace = std::max(1, line.rows / 4);
    std::vector<LinePiece> pieces;
    LinePiece piece;
    while (line.cols - piece.begin > maximumWidth) {
        const Gap gap =
            WidestQuietGap(spreads, piece.begin + maximumWidth / 2, piece.begin + maximumWidth);
        const int cut = (gap.begin + gap.end) / 2;
        piece.end = cut;
        pieces.push_back(piece);
        piece = {cut, 0, gap.end - gap.begin >= wordSpace};
    }
    piece.end = line.cols;
    pieces.push_back(piece);
    return pieces;
}

}  // namespace glyphwell
