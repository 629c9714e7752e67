#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "localocr/LinePieces.h"

namespace glyphwell {
namespace {

// A 48-high line drawn from a pattern, one character a column run: '#' ink (full-height
// black), '.' white, '-' a faint anti-aliased shade, each `scale` columns wide.
cv::Mat Line(const std::string& pattern, int scale = 1) {
    cv::Mat line(48, static_cast<int>(pattern.size()) * scale, CV_8UC3, cv::Scalar::all(255));
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const cv::Rect columns(static_cast<int>(i) * scale, 0, scale, 48);
        if (pattern[i] == '#') {
            line(columns).setTo(cv::Scalar::all(0));
            line(cv::Rect(columns.x, 0, scale, 4)).setTo(cv::Scalar::all(255));  // not solid
        } else if (pattern[i] == '-') {
            line(cv::Rect(columns.x, 20, scale, 8)).setTo(cv::Scalar::all(245));
        }
    }
    return line;
}

struct Piece {
    int begin;
    int end;
    bool spaceBefore;
    bool operator==(const Piece&) const = default;
    friend void PrintTo(const Piece& piece, std::ostream* out) {
        *out << "[" << piece.begin << ", " << piece.end
             << (piece.spaceBefore ? ") after a space" : ")");
    }
};

std::vector<Piece> PiecesOf(const cv::Mat& line, int maximumWidth) {
    std::vector<Piece> pieces;
    for (const LinePiece& piece : LinePieces(line, maximumWidth)) {
        pieces.push_back({piece.begin, piece.end, piece.spaceBefore});
    }
    return pieces;
}

TEST(LinePieces, ALineTheRecogniserReadsInOnePassIsOnePiece) {
    for (const int width : {1, 320, 6400}) {
        EXPECT_EQ(PiecesOf(cv::Mat(48, width, CV_8UC3, cv::Scalar::all(0)), 6400),
                  (std::vector<Piece>{{0, width, false}}))
            << width;
    }
}

TEST(LinePieces, CutsInTheMiddleOfTheWidestGapOfTheLastHalf) {
    const struct {
        const char* name;
        std::string pattern;
        int maximumWidth;
        std::vector<Piece> pieces;
    } cases[] = {
        // The wider gap in the first half does not count: that piece would be too short.
        {"gaps", "#....####.#####..##.######", 20, {{0, 16, false}, {16, 26, false}}},
        {"the widest of two", "##########.###..####.####", 20, {{0, 15, false}, {15, 25, false}}},
        {"a faint shade is still a gap",
         "##########-#-#---.##..####",
         20,
         {{0, 16, false}, {16, 26, false}}},
        // Without a gap the cut still comes, and no piece is wider than the maximum.
        {"solid ink", std::string(50, '#'), 20, {{0, 15, false}, {15, 30, false}, {30, 50, false}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PiecesOf(Line(c.pattern), c.maximumWidth), c.pieces) << c.name;
    }
}

TEST(LinePieces, AGapAQuarterOfTheHeightAcrossIsASpace) {
    // Scaled by 4: a gap of three pattern columns is 12 of 48 rows' height, two is 8.
    EXPECT_EQ(PiecesOf(Line("######...#####", 4), 40),
              (std::vector<Piece>{{0, 30, false}, {30, 56, true}}));
    EXPECT_EQ(PiecesOf(Line("######..######", 4), 40),
              (std::vector<Piece>{{0, 28, false}, {28, 56, false}}));
}

TEST(LinePieces, EveryPieceFitsAndTheyCoverTheLine) {
    const cv::Mat line = Line(std::string(40, '#') + "..##.#...###.#" + std::string(300, '#'), 3);
    for (const int maximumWidth : {2, 7, 64, 333}) {
        const std::vector<LinePiece> pieces = LinePieces(line, maximumWidth);
        int next = 0;
        for (const LinePiece& piece : pieces) {
            EXPECT_EQ(piece.begin, next);
            EXPECT_GT(piece.end, piece.begin);
            EXPECT_LE(piece.end - piece.begin, maximumWidth);
            next = piece.end;
        }
        EXPECT_EQ(next, line.cols) << maximumWidth;
    }
}

}  // namespace
}  // namespace glyphwell
