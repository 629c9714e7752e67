#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// unpremultiply[a][c]: the straight colour of premultiplied colour c at alpha a, as the
// bitmap file carries it (rounded to nearest, at most 255; 0 for a = 0).
const std::array<std::array<std::uint8_t, 256>, 256>& UnpremultiplyTable();

// The bitmap file image of a picture as the runs of bytes it is made of, in file order:
// the headers with masks and colour table, then each row bottom-up and its zero padding.
// Rows come straight from the picture where its bytes are the file's bytes, so an encoder
// can read the file image without it ever being written out whole.
class BitmapFilePieces {
public:
    // Throws std::invalid_argument for a bit depth other than 1, 4, 8, 16, 24 or 32, for
    // fewer pixel bytes than the size asks for, or for a file of 4 GiB or more. An empty
    // picture (no pixels, width or height 0) has no pieces. The picture must outlive this.
    explicit BitmapFilePieces(const PreviewBitmap& bitmap);

    // bfSize: the length of the whole file image; 0 for an empty picture.
    std::size_t Size() const { return size_; }

    // Calls piece(const std::uint8_t* data, std::size_t length) for every run, in order.
    template <class Piece>
    void ForEach(Piece&& piece) const;

private:
    // Straight colours of one premultiplied 32-bit row, into rowBuffer_.
    const std::uint8_t* Unpremultiplied(const std::uint8_t* row) const;

    const PreviewBitmap* bitmap_ = nullptr;
    std::vector<std::uint8_t> head_;  // file header, info header, masks, colour table
    std::size_t size_ = 0;
    std::size_t usedRowBytes_ = 0;  // pixel bytes of a row, without the padding
    std::size_t padding_ = 0;
    bool unpremultiply_ = false;
    mutable std::vector<std::uint8_t> rowBuffer_;
};

template <class Piece>
void BitmapFilePieces::ForEach(Piece&& piece) const {
    if (size_ == 0) {
        return;
    }
    // Padding is written as zeros, whatever the picture's own padding bytes hold.
    static constexpr std::uint8_t zeros[4] = {};
    piece(head_.data(), head_.size());
    for (std::int32_t y = bitmap_->height - 1; y >= 0; --y) {
        const std::uint8_t* row = bitmap_->Row(y);
        piece(unpremultiply_ ? Unpremultiplied(row) : row, usedRowBytes_);
        if (padding_ > 0) {
            piece(zeros, padding_);
        }
    }
}

}  // namespace glyphwell
