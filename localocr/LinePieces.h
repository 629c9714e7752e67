#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace glyphwell {

// A stretch of a line that one pass of the recogniser reads.
struct LinePiece {
    int begin = 0;             // its first column
    int end = 0;               // one past its last column
    bool spaceBefore = false;  // cut in a gap as wide as a space between words
};

// The line cut into pieces at most `maximumWidth` columns across. The recogniser's time and
// memory grow with the square of a line's width, so a line as long as the largest picture
// would hold it for minutes; read piece by piece it costs a bounded time each. A line
// no wider than the maximum is one piece, unchanged. Each cut lies in the middle of the
// widest quiet gap (columns of one shade, give or take anti-aliasing) in the last half of
// the stretch that could still be read in one pass, so it falls between characters
// wherever the line has gaps. B, G, R or grey, already at the recogniser's height.
std::vector<LinePiece> LinePieces(const cv::Mat& line, int maximumWidth);

// The runs of quiet columns (as above) between the line's first and last column of ink:
// the gaps between its letters and words, each as [begin, end).
struct ColumnRun {
    int begin = 0;
    int end = 0;
};
std::vector<ColumnRun> InkGapColumns(const cv::Mat& line);

}  // namespace glyphwell
