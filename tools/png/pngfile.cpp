// The PNG writer: one way to a file for both kinds of picture, through a partial file renamed
// into place, so that a failed write leaves nothing behind.
#include "pngfile.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace png {
namespace {

// The rows point into a pixel buffer held by the caller, which must stay alive and unmoved until
// write returns; palette and alpha are the picture's own.
struct Picture {
    int width, height, bitDepth, colourType;
    std::vector<png_bytep> rows;
    std::vector<png_color> palette;
    std::vector<png_byte> alpha;
};

void write(const std::string &path, Picture &picture) {
    const std::string partial = path + ".part";
    FILE *file = std::fopen(partial.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + partial);
    // With no error handlers given, libpng reports a fatal error by jumping to the setjmp point
    // below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool written = false;  // survives a longjmp out of libpng
    // An error inside the block comes back here as a nonzero setjmp, skips the block with
    // `written` still false, and so shares the clean-up below with the normal path.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                     picture.bitDepth, picture.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (!picture.palette.empty())
            png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
        if (!picture.alpha.empty())
            png_set_tRNS(png, info, picture.alpha.data(), static_cast<int>(picture.alpha.size()), nullptr);
        png_set_compression_level(png, 9);
        png_set_rows(png, info, picture.rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show only here; the result is
    // needed before the rename.
    const bool closed = std::fclose(file) == 0;
    // The tests run in order, so the rename happens only after a complete write and close. Until
    // then an earlier picture at `path` is untouched.
    if (!written || !closed || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

void writeRgb(const std::string &path, const std::vector<uint8_t> &rgb, int width, int height) {
    Picture picture{width, height, 8, PNG_COLOR_TYPE_RGB, std::vector<png_bytep>(height), {}, {}};
    // libpng's row type is not const, though writing only reads the pixels.
    for (int y = 0; y < height; y++)
        picture.rows[y] = const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * width * 3]);
    write(path, picture);
}

void writeIndexed(const std::string &path, const std::vector<uint8_t> &indices, int width, int height,
                  const std::vector<Rgb> &palette, std::size_t opaque) {
    if (palette.empty() || palette.size() > 256) throw std::invalid_argument("a palette of 1 to 256 colours");
    // Doubling visits 1, 2, 4 and 8, the depths PNG allows for a palette. Five colours get 4 bits,
    // as 2 bits hold only four; 17 colours get 8.
    int bits = 1;
    while (palette.size() > 1u << bits) bits *= 2;
    // Rounded up, since each PNG row starts on a new byte: 5 pixels of 2 bits are 10 bits, so 2
    // bytes.
    const size_t rowBytes = (static_cast<size_t>(width) * bits + 7) / 8;
    std::vector<png_byte> packed(rowBytes * height, 0);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const size_t bit = static_cast<size_t>(x) * bits;
            // The leftmost pixel takes the highest bits: at 2 bits, x = 2 starts at bit 4 and
            // shifts left by 2. Each index must be below the palette size, or its extra bits would
            // spill into a neighbour. The OR relies on the buffer starting at zero.
            packed[y * rowBytes + bit / 8] |= indices[static_cast<size_t>(y) * width + x] << (8 - bits - bit % 8);
        }
    }
    Picture picture{width, height, bits, PNG_COLOR_TYPE_PALETTE, std::vector<png_bytep>(height), {}, {}};
    for (int y = 0; y < height; y++) picture.rows[y] = &packed[y * rowBytes];
    for (const Rgb &c : palette) picture.palette.push_back({c[0], c[1], c[2]});
    // Four colours with `opaque` 3 give 255, 255, 255, 0. When no colour is transparent, alpha
    // stays empty and the file gets no tRNS chunk.
    if (opaque < palette.size())
        for (size_t i = 0; i < palette.size(); i++) picture.alpha.push_back(i < opaque ? 255 : 0);
    write(path, picture);
}

}  // namespace png
