/*
 * Builds a complete PNG file in memory. WritePngFile asks ColoursOf for the layout, FilteredRows
 * lays the filtered rows out in one block, Compress turns the block into a zlib stream with the
 * chosen library, and the chunks are then written into a vector of the exact size. Opaque 32-bit
 * pictures can take a quicker filtering path, and the isa-l path can split its work between
 * threads.
 */
#include "imaging/PngFileWriter.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "common/HugePages.h"
#include "imaging/PictureRows.h"

namespace glyphwell {
namespace {

constexpr std::array<std::uint8_t, 8> Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t ChunkOverhead = 12;  // length, type, CRC

void PutU32(std::uint8_t* out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v >> 24);
    out[1] = static_cast<std::uint8_t>(v >> 16);
    out[2] = static_cast<std::uint8_t>(v >> 8);
    out[3] = static_cast<std::uint8_t>(v);
}

// Writes the chunk whose data (length bytes) already sits at out + 8; returns its end.
std::uint8_t* SealChunk(std::uint8_t* out, std::string_view type, std::size_t length) {
    PutU32(out, static_cast<std::uint32_t>(length));
    std::memcpy(out + 4, type.data(), 4);
    // The CRC covers type and data but not the length field, so the type must be in place first.
    PutU32(out + 8 + length, static_cast<std::uint32_t>(libdeflate_crc32(0, out + 4, length + 4)));
    return out + 8 + length + 4;
}

std::uint8_t Paeth(int a, int b, int c) {
    // Predicts a byte from left (a), above (b) and above left (c): the one nearest to a + b - c
    // wins. For 10, 20 and 15 the estimate is 15, so c is taken. Ties go to a, then b, an order
    // that decoders repeat, so it must not change.
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filters row (previous: the row above, zeros for the first) into out: the filter byte,
// then rowBytes bytes.
void FilterRow(PngFilter filter, const std::uint8_t* row, const std::uint8_t* previous,
               std::size_t rowBytes, std::size_t pixelBytes, std::uint8_t* out) {
    std::uint8_t* data = out + 1;
    // The first byte is PNG's filter number; the rest are differences modulo 256, such as 5 - 10 =
    // 251, which a decoder undoes by adding.
    switch (filter) {
        case PngFilter::None:
            out[0] = 0;
            std::memcpy(data, row, rowBytes);
            return;
        case PngFilter::Sub:
            out[0] = 1;
            for (std::size_t i = 0; i < rowBytes; ++i) {
                data[i] =
                    static_cast<std::uint8_t>(row[i] - (i >= pixelBytes ? row[i - pixelBytes] : 0));
            }
            return;
        case PngFilter::Up:
            out[0] = 2;
            for (std::size_t i = 0; i < rowBytes; ++i) {
                data[i] = static_cast<std::uint8_t>(row[i] - previous[i]);
            }
            return;
        case PngFilter::Paeth:
            out[0] = 4;
            for (std::size_t i = 0; i < rowBytes; ++i) {
                const int a = i >= pixelBytes ? row[i - pixelBytes] : 0;
                const int c = i >= pixelBytes ? previous[i - pixelBytes] : 0;
                data[i] = static_cast<std::uint8_t>(row[i] - Paeth(a, previous[i], c));
            }
            return;
        case PngFilter::MinimumSum: {
            // The filter whose output, read as signed bytes, sums to the least.
            thread_local std::vector<std::uint8_t> trial;
            // The calls below pass a fixed filter and do not come back to this case, so they
            // cannot resize trial under the loop.
            trial.resize(rowBytes + 1);
            long best = -1;
            for (const PngFilter each :
                 {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Paeth}) {
                FilterRow(each, row, previous, rowBytes, pixelBytes, trial.data());
                long sum = 0;
                for (std::size_t i = 1; i <= rowBytes; ++i) {
                    // Small differences either way should count as small: 251 is read as -5 and
                    // adds 5.
                    sum += std::abs(static_cast<int>(static_cast<std::int8_t>(trial[i])));
                }
                // A tie keeps the earlier filter in the list; -1 marks that none has been tried.
                if (best < 0 || sum < best) {
                    best = sum;
                    std::memcpy(out, trial.data(), rowBytes + 1);
                }
            }
            return;
        }
    }
}

// A 32-bit picture of plain opaque B,G,R,A pixels (a capture): converted and filtered in one
// pass straight from its rows, the common case kept fast.
bool IsPlainOpaque32(const PreviewBitmap& picture, const PictureColours& colours) {
    // Masked pixels may have another byte order and premultiplied ones need their alpha divided
    // out, so both go the general way. Kind Rgb tells that ColoursOf found no alpha worth keeping.
    return picture.bitsPerPixel == 32 && picture.compression == CompressionRgb &&
           !picture.premultipliedAlpha && colours.kind == RowColours::Rgb;
}

// B,G,R,A pixels to R,G,B, four at a time with one byte shuffle where the processor has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("ssse3"))) std::int32_t BgraToRgbSsse3(const std::uint8_t* in,
                                                             std::int32_t width,
                                                             std::uint8_t* out) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    // Six pixels must remain because a store of 16 bytes needs that much room: six have 18 bytes
    // left, five just 15. A width of 10 takes groups at 0 and 4 and returns 8.
    std::int32_t x = 0;
    // 16 bytes stored for 12: the four past them are overwritten next, and the last group
    // of the row is left to the plain loop.
    for (; x + 6 <= width; x += 4, in += 16, out += 12) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(pixels, order));
    }
    return x;
}

bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#else
std::int32_t BgraToRgbSsse3(const std::uint8_t*, std::int32_t, std::uint8_t*) {
    // No pixels done: the plain loop in BgraToRgb then converts the whole row.
    return 0;
}

bool HasSsse3() {
    return false;
}
#endif

void BgraToRgb(const std::uint8_t* in, std::int32_t width, std::uint8_t* out) {
    // The helper moves its own copies of the pointers and returns the number of pixels it
    // finished; the loop goes on from there.
    const std::int32_t done = HasSsse3() ? BgraToRgbSsse3(in, width, out) : 0;
    in += 4 * done;
    out += 3 * done;
    for (std::int32_t x = done; x < width; ++x, in += 4, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

void FilterPlain32(const PreviewBitmap& picture, PngFilter filter, std::uint8_t* out) {
    static const std::uint8_t zeros[4] = {};
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(picture.width);
    for (std::int32_t y = 0; y < picture.height; ++y, out += rowBytes + 1) {
        const std::uint8_t* in = picture.Row(y);
        std::uint8_t* data = out + 1;
        switch (filter) {
            case PngFilter::Up: {
                out[0] = 2;
                // The first row has zeros above, so its colours go out unchanged under filter
                // number 2.
                const std::uint8_t* above = y > 0 ? picture.Row(y - 1) : nullptr;
                if (above == nullptr) {
                    for (std::int32_t x = 0; x < picture.width; ++x, in += 4, data += 3) {
                        data[0] = in[2];
                        data[1] = in[1];
                        data[2] = in[0];
                    }
                    break;
                }
                for (std::int32_t x = 0; x < picture.width; ++x, in += 4, above += 4, data += 3) {
                    data[0] = static_cast<std::uint8_t>(in[2] - above[2]);
                    data[1] = static_cast<std::uint8_t>(in[1] - above[1]);
                    data[2] = static_cast<std::uint8_t>(in[0] - above[0]);
                }
                break;
            }
            case PngFilter::Sub: {
                out[0] = 1;
                const std::uint8_t* left = zeros;
                // left must take the old in before in moves on.
                for (std::int32_t x = 0; x < picture.width; ++x, left = in, in += 4, data += 3) {
                    data[0] = static_cast<std::uint8_t>(in[2] - left[2]);
                    data[1] = static_cast<std::uint8_t>(in[1] - left[1]);
                    data[2] = static_cast<std::uint8_t>(in[0] - left[0]);
                }
                break;
            }
            default:
                out[0] = 0;
                BgraToRgb(in, picture.width, data);
                break;
        }
    }
}

// The picture's rows, filtered, as the compressor reads them.
std::unique_ptr<std::uint8_t[]> FilteredRows(const PreviewBitmap& picture,
                                             const PictureColours& colours, PngFilter filter,
                                             std::size_t& size) {
    const std::size_t rowBytes = colours.RowBytes(picture.width);
    // The distance back to the same byte of the pixel before, at least 1: a 4-bit index gives 4 /
    // 8 = 0, raised to 1.
    const std::size_t pixelBytes = std::max<std::size_t>(
        1, static_cast<std::size_t>(colours.Channels() * colours.bitDepth) / 8);
    // A filter byte precedes each row: 640 x 480 in RGB takes 1921 * 480 = 922080 bytes.
    size = (rowBytes + 1) * static_cast<std::size_t>(picture.height);
    // Not zeroed, so the code below has to write each byte of it.
    auto rows = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    PreferHugePages(rows.get(), size);
    if (colours.kind == RowColours::Palette) {
        filter = PngFilter::None;  // palette indices are not magnitudes
    }
    if (IsPlainOpaque32(picture, colours) &&
        (filter == PngFilter::None || filter == PngFilter::Sub || filter == PngFilter::Up)) {
        FilterPlain32(picture, filter, rows.get());
        return rows;
    }
    std::vector<std::uint8_t> previous(rowBytes, 0);
    std::vector<std::uint8_t> current(rowBytes);
    std::uint8_t* out = rows.get();
    for (std::int32_t y = 0; y < picture.height; ++y, out += rowBytes + 1) {
        if (filter == PngFilter::None) {
            out[0] = 0;
            ReadRow(picture, colours, y, out + 1);
            continue;
        }
        ReadRow(picture, colours, y, current.data());
        FilterRow(filter, current.data(), previous.data(), rowBytes, pixelBytes, out);
        // previous must hold the unfiltered row, since a decoder works from the bytes it has
        // already restored.
        current.swap(previous);
    }
    return rows;
}

struct LibdeflateCompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

std::size_t CompressBound(const PngSettings& settings, std::size_t size) {
    if (settings.library == DeflateLibrary::Isal) {
        // Passing no compressor asks for a bound that holds at any level. The extra bytes are for
        // the flushes between parts, which a single stream would not have.
        return libdeflate_zlib_compress_bound(nullptr, size) + 1024;
    }
    if (settings.library == DeflateLibrary::Zlib) {
        return compressBound(static_cast<uLong>(size)) + 64;
    }
    return libdeflate_zlib_compress_bound(nullptr, size);
}

// One part of the rows as raw deflate at out: ended by a sync flush (an empty stored block,
// so that the next part starts on a byte) unless it is the last. Returns its length.
std::size_t CompressIsalPart(int level, const std::uint8_t* in, std::size_t size, bool last,
                             std::uint8_t* out, std::size_t room) {
    // Working memory isa-l needs per level; level indexes it, so it must lie in 0..3, as
    // CompressIsal ensures.
    static constexpr std::array<std::uint32_t, 4> levelBytes = {
        ISAL_DEF_LVL0_DEFAULT, ISAL_DEF_LVL1_DEFAULT, ISAL_DEF_LVL2_DEFAULT, ISAL_DEF_LVL3_DEFAULT};
    std::vector<std::uint8_t> levelBuffer(levelBytes[static_cast<std::size_t>(level)]);
    isal_zstream stream;
    isal_deflate_init(&stream);
    // Raw deflate: the parts are joined under one zlib header and checksum, which CompressIsal
    // writes.
    stream.gzip_flag = IGZIP_DEFLATE;
    stream.level = static_cast<std::uint32_t>(level);
    stream.level_buf = levelBuffer.data();
    stream.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
    stream.end_of_stream = last ? 1 : 0;
    stream.flush = last ? NO_FLUSH : SYNC_FLUSH;
    stream.next_in = const_cast<std::uint8_t*>(in);
    stream.avail_in = static_cast<std::uint32_t>(size);
    stream.next_out = out;
    stream.avail_out = static_cast<std::uint32_t>(room);
    // The last part is complete at the end state. The others are complete when the input is used
    // up and the stream is ready for a new block header, which means that the flush has been
    // written out.
    const auto done = [&] {
        return last ? stream.internal_state.state == ZSTATE_END
                    : stream.avail_in == 0 && stream.internal_state.state == ZSTATE_NEW_HDR;
    };
    do {
        // Full output counts as failure too, since more may have been waiting; the caller adds
        // slack to keep clear of it.
        if (isal_deflate(&stream) != COMP_OK || stream.avail_out == 0) {
            throw std::runtime_error("PNG compression failed");
        }
    } while (!done());
    return room - stream.avail_out;
}

// The rows in parts compressed side by side, one a processor (up to four, none under
// MinPartBytes), joined into one zlib stream.
std::size_t CompressIsal(int level, const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                         std::size_t room) {
    constexpr std::size_t MinPartBytes = std::size_t{1} << 20;
    constexpr std::size_t PartSlack = 1024;
    level = std::clamp(level, 0, 3);
    const std::size_t processors = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    // 5 MiB on four processors gives 4 parts, 2.5 MiB gives 2, and less than 1 MiB still gives 1.
    const std::size_t parts = std::clamp<std::size_t>(size / MinPartBytes, 1, processors);
    if (size / parts + PartSlack > 0xFFFFFFFFu) {
        throw std::runtime_error("picture too large for a PNG file");
    }
    out[0] = 0x78;  // deflate, 32 KiB window
    out[1] = 0x01;  // fastest; 0x7801 is a multiple of 31
    std::size_t length = 2;
    // Each worker writes its own slot p, so no lock is needed; the vectors must outlive the
    // threads.
    std::vector<std::unique_ptr<std::uint8_t[]>> outputs(parts);
    std::vector<std::size_t> lengths(parts);
    std::vector<std::exception_ptr> failures(parts);
    const auto work = [&](std::size_t p) {
        try {
            // The last part takes the remainder: 10 bytes in 3 parts would split into 0-3, 3-6 and
            // 6-10.
            const std::size_t begin = size / parts * p;
            const std::size_t end = p + 1 == parts ? size : size / parts * (p + 1);
            const std::size_t partRoom =
                libdeflate_deflate_compress_bound(nullptr, end - begin) + PartSlack;
            outputs[p] = std::make_unique_for_overwrite<std::uint8_t[]>(partRoom);
            lengths[p] = CompressIsalPart(level, in + begin, end - begin, p + 1 == parts,
                                          outputs[p].get(), partRoom);
        } catch (...) {
            // An exception leaving a thread would end the program, so it is kept for the calling
            // thread to rethrow.
            failures[p] = std::current_exception();
        }
    };
    {
        // The block's end joins the threads, so the results below are complete. It also joins
        // those already started if starting another throws.
        std::vector<std::jthread> helpers;
        for (std::size_t p = 1; p < parts; ++p) {
            helpers.emplace_back(work, p);
        }
        work(0);
    }
    for (std::size_t p = 0; p < parts; ++p) {
        if (failures[p]) {
            std::rethrow_exception(failures[p]);
        }
        if (length + lengths[p] + 4 > room) {
            throw std::runtime_error("PNG compression failed");
        }
        // Parts can simply be laid end to end: they meet on byte boundaries, and each was
        // compressed alone, so its back-references stay inside it.
        std::memcpy(out + length, outputs[p].get(), lengths[p]);
        length += lengths[p];
    }
    // Taken over the uncompressed rows as a whole, starting from 1 as zlib defines it.
    const std::uint32_t adler = libdeflate_adler32(1, in, size);
    PutU32(out + length, adler);
    return length + 4;
}

// The zlib stream of in at out (room for CompressBound bytes); returns its length.
std::size_t Compress(const PngSettings& settings, const std::uint8_t* in, std::size_t size,
                     std::uint8_t* out, std::size_t room) {
    if (settings.library == DeflateLibrary::Isal) {
        return CompressIsal(settings.level, in, size, out, room);
    }
    if (settings.library == DeflateLibrary::Libdeflate) {
        const std::unique_ptr<libdeflate_compressor, LibdeflateCompressorDeleter> compressor(
            libdeflate_alloc_compressor(settings.level));
        if (!compressor) {
            throw std::bad_alloc();
        }
        const std::size_t length = libdeflate_zlib_compress(compressor.get(), in, size, out, room);
        if (length == 0) {
            throw std::runtime_error("PNG compression failed");
        }
        return length;
    }
    z_stream stream{};
    // 15 window bits ask for a 32 KiB window with zlib's own header and checksum; 9 is the largest
    // memory level.
    if (deflateInit2(&stream, settings.level, Z_DEFLATED, 15, 9, settings.zlibStrategy) != Z_OK) {
        throw std::runtime_error("PNG compression failed");
    }
    stream.next_in = const_cast<std::uint8_t*>(in);
    stream.next_out = out;
    int result = Z_OK;
    // avail_in and avail_out are 32-bit: fed in pieces.
    constexpr std::size_t Piece = std::size_t{1} << 30;
    std::size_t inLeft = size, outLeft = room;
    while (result == Z_OK) {
        const std::size_t inNow = std::min(inLeft, Piece);
        const std::size_t outNow = std::min(outLeft, Piece);
        stream.avail_in = static_cast<uInt>(inNow);
        stream.avail_out = static_cast<uInt>(outNow);
        // Z_FINISH may be given just when the piece holds all that is left. With 2.5 GiB and
        // pieces used up whole, the third call is the first to finish.
        result = deflate(&stream, inNow == inLeft ? Z_FINISH : Z_NO_FLUSH);
        inLeft -= inNow - stream.avail_in;
        outLeft -= outNow - stream.avail_out;
    }
    // Comes before the check, so that a failed stream is freed as well.
    deflateEnd(&stream);
    // The loop also ends when deflate can make no progress, as with no room left; that is a
    // failure.
    if (result != Z_STREAM_END) {
        throw std::runtime_error("PNG compression failed");
    }
    return room - outLeft;
}

}  // namespace

std::vector<std::uint8_t> WritePngFile(const PreviewBitmap& picture, const PngSettings& settings) {
    if (picture.IsEmpty() || picture.pixels.empty()) {
        return {};
    }
    const PictureColours colours = ColoursOf(picture);
    std::size_t rawSize = 0;
    const auto rows = FilteredRows(picture, colours, settings.filter, rawSize);

    // Compressed first, into room only the written pages of which become memory.
    const std::size_t room = CompressBound(settings, rawSize);
    const auto compressed = std::make_unique_for_overwrite<std::uint8_t[]>(room);
    const std::size_t length = Compress(settings, rows.get(), rawSize, compressed.get(), room);
    // The data goes into a single IDAT, and PNG limits a chunk's length to 2^31 - 1.
    if (length > 0x7FFFFFFF) {
        throw std::runtime_error("picture too large for a PNG file");
    }

    const std::size_t paletteBytes = 3 * colours.palette.size();
    // SealChunk checks no bounds, so this sum must match the writes below. A 16-colour picture
    // with 100 compressed bytes needs 8 + 25 + 60 + 112 + 12 = 217.
    std::vector<std::uint8_t> file(Signature.size() + (ChunkOverhead + 13) +
                                   (paletteBytes > 0 ? ChunkOverhead + paletteBytes : 0) +
                                   (ChunkOverhead + length) + ChunkOverhead);
    std::uint8_t* out = file.data();
    std::memcpy(out, Signature.data(), Signature.size());
    out += Signature.size();

    // Data goes 8 bytes in, leaving room for the length and type that SealChunk fills.
    std::uint8_t* header = out + 8;
    PutU32(header, static_cast<std::uint32_t>(picture.width));
    PutU32(header + 4, static_cast<std::uint32_t>(picture.height));
    header[8] = static_cast<std::uint8_t>(colours.bitDepth);
    // PNG's colour types: 3 for palette, 6 for RGB with alpha, 2 for RGB.
    header[9] = colours.kind == RowColours::Palette ? 3 : colours.kind == RowColours::Rgba ? 6 : 2;
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filters, no interlace
    out = SealChunk(out, "IHDR", 13);

    if (paletteBytes > 0) {
        std::uint8_t* entry = out + 8;
        // Red goes first and the fourth byte is dropped. PNG wants the palette ahead of the image
        // data.
        for (const RgbQuad& quad : colours.palette) {
            *entry++ = quad.red;
            *entry++ = quad.green;
            *entry++ = quad.blue;
        }
        out = SealChunk(out, "PLTE", paletteBytes);
    }
    std::memcpy(out + 8, compressed.get(), length);
    out = SealChunk(out, "IDAT", length);
    SealChunk(out, "IEND", 0);
    return file;
}

}  // namespace glyphwell
