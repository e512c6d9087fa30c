// Draws the app's icons from the console itself: the title's first letters printed by the text
// console on the simulated board and drawn as its display shows them, enlarged into PNG files.
//
//     icons FOLDER     (run by node at build time)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "board.h"
#include "textdisp.h"
#include "view.h"

namespace {

const char LETTERS[] = "To";

using Bytes = std::vector<uint8_t>;

struct Colour {
    uint8_t r, g, b;
    bool operator<(const Colour &o) const { return (r << 16 | g << 8 | b) < (o.r << 16 | o.g << 8 | o.b); }
    bool operator==(const Colour &o) const { return r == o.r && g == o.g && b == o.b; }
};

// The letters as the console shows them: the picture's most common colour is the screen, any other
// is ink; `ink` holds the letters' pixels inside their bounds.
struct Letters {
    Colour screen, ink;
    int width = 0, height = 0;
    std::vector<bool> pixels;

    bool at(int x, int y) const { return pixels[y * width + x]; }
};

Letters printed() {
    board::reset();
    CTextDisp console;
    console.Print(LETTERS);
    static uint8_t rgba[picture::BYTES];
    boardPicture(rgba);
    auto colour = [](int x, int y) {
        const uint8_t *p = rgba + 4 * (y * picture::WIDTH + x);
        return Colour{p[0], p[1], p[2]};
    };
    std::map<Colour, int> counts;
    for (int y = 0; y < picture::HEIGHT; y++)
        for (int x = 0; x < picture::WIDTH; x++) counts[colour(x, y)]++;
    Letters letters;
    letters.screen = counts.begin()->first;
    for (const auto &[c, n] : counts)
        if (n > counts[letters.screen]) letters.screen = c;
    int left = picture::WIDTH, top = picture::HEIGHT, right = -1, bottom = -1;
    for (int y = 0; y < picture::HEIGHT; y++) {
        for (int x = 0; x < picture::WIDTH; x++) {
            if (colour(x, y) == letters.screen) continue;
            letters.ink = colour(x, y);
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return letters;
    letters.width = right - left + 1;
    letters.height = bottom - top + 1;
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++) letters.pixels.push_back(!(colour(x, y) == letters.screen));
    return letters;
}

// Deflate with the fixed codes, matching only the byte before and the row above: enough for
// pictures of a few colours in large blocks.
class Deflater {
public:
    Bytes deflate(const Bytes &data, size_t row) {
        bits(1, 1);  // the last block
        bits(1, 2);  // fixed codes
        for (size_t i = 0; i < data.size();) {
            size_t best = 0, distance = 0;
            for (size_t back : {size_t{1}, row}) {
                if (back > i) continue;
                size_t n = 0;
                while (n < 258 && i + n < data.size() && data[i + n] == data[i + n - back]) n++;
                if (n > best) best = n, distance = back;
            }
            if (best >= 3) {
                match(best, distance);
                i += best;
            } else {
                symbol(data[i++]);
            }
        }
        symbol(256);
        if (used_) out_.push_back(static_cast<uint8_t>(pending_));
        return out_;
    }

private:
    void bits(uint32_t value, int count) {
        pending_ |= value << used_;
        used_ += count;
        for (; used_ >= 8; used_ -= 8, pending_ >>= 8) out_.push_back(static_cast<uint8_t>(pending_));
    }

    // A Huffman code goes out from its highest bit.
    void code(uint32_t value, int length) {
        for (int i = length - 1; i >= 0; i--) bits(value >> i & 1, 1);
    }

    void symbol(int s) {
        if (s < 144) code(0x30 + s, 8);
        else if (s < 256) code(0x190 + s - 144, 9);
        else if (s < 280) code(s - 256, 7);
        else code(0xC0 + s - 280, 8);
    }

    void match(size_t length, size_t distance) {
        static const int LENGTHS[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int DISTANCES[] = {1,   2,   3,   4,    5,    7,    9,    13,   17,   25,    33,    49,    65,    97,    129,
                                        193, 257, 385, 513,  769,  1025, 1537, 2049, 3073, 4097,  6145,  8193,  12289, 16385, 24577};
        int l = 28;
        while (LENGTHS[l] > static_cast<int>(length)) l--;
        symbol(257 + l);
        if (l >= 8 && l < 28) bits(static_cast<uint32_t>(length - LENGTHS[l]), (l - 4) / 4);
        int d = 29;
        while (DISTANCES[d] > static_cast<int>(distance)) d--;
        code(d, 5);
        if (d >= 4) bits(static_cast<uint32_t>(distance - DISTANCES[d]), (d - 2) / 2);
    }

    Bytes out_;
    uint32_t pending_ = 0;
    int used_ = 0;
};

uint32_t crc32(const uint8_t *data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        for (int k = 0; k < 8; k++) crc = crc >> 1 ^ (0xEDB88320u & -(crc & 1));
    }
    return ~crc;
}

void bigEndian(Bytes &out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void chunk(Bytes &png, const char *type, const Bytes &data) {
    bigEndian(png, static_cast<uint32_t>(data.size()));
    const size_t from = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    bigEndian(png, crc32(png.data() + from, png.size() - from));
}

// A PNG of `size` x `size` pixels, two bits a pixel, each an index into `colours` (RGB); those past
// `opaque` are transparent.
Bytes png(int size, const std::vector<uint8_t> &indices, const std::vector<Colour> &colours, size_t opaque) {
    const size_t row = 1 + (size + 3) / 4;
    Bytes raw(row * size, 0);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) raw[y * row + 1 + x / 4] |= indices[y * size + x] << (6 - 2 * (x % 4));
    Bytes zlib = {0x78, 0x01};
    const Bytes deflated = Deflater().deflate(raw, row);
    zlib.insert(zlib.end(), deflated.begin(), deflated.end());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
    bigEndian(zlib, b << 16 | a);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, header, palette, alpha;
    bigEndian(header, size);
    bigEndian(header, size);
    header.insert(header.end(), {2, 3, 0, 0, 0});  // 2 bits, indexed colour
    for (const Colour &c : colours) palette.insert(palette.end(), {c.r, c.g, c.b});
    for (size_t i = 0; i < colours.size(); i++) alpha.push_back(i < opaque ? 255 : 0);
    chunk(out, "IHDR", header);
    chunk(out, "PLTE", palette);
    if (opaque < colours.size()) chunk(out, "tRNS", alpha);
    chunk(out, "IDAT", zlib);
    chunk(out, "IEND", {});
    return out;
}

enum Index : uint8_t { SCREEN, INK, CLEAR };

// The letters, centred on the console's screen colour. A maskable icon fills its square, and the
// letters keep inside the circle that every mask leaves; the others are the screen with rounded
// corners and larger letters.
std::vector<uint8_t> icon(const Letters &letters, int size, bool maskable) {
    const double room = maskable ? 0.8 * size / std::hypot(letters.width, letters.height) : 0.7 * size / letters.width;
    const int scale = std::max(1, static_cast<int>(room));
    const int left = (size - letters.width * scale) / 2, top = (size - letters.height * scale) / 2;
    const double radius = maskable ? 0 : size * 0.18;
    std::vector<uint8_t> indices(size * size, SCREEN);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            const double cx = std::max({radius - x - 0.5, x + 0.5 - (size - radius), 0.0});
            const double cy = std::max({radius - y - 0.5, y + 0.5 - (size - radius), 0.0});
            const int lx = (x - left) / scale, ly = (y - top) / scale;
            if (radius > 0 && std::hypot(cx, cy) > radius) indices[y * size + x] = CLEAR;
            else if (x >= left && y >= top && lx < letters.width && ly < letters.height && letters.at(lx, ly))
                indices[y * size + x] = INK;
        }
    }
    return indices;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: icons FOLDER\n");
        return 2;
    }
    const Letters letters = printed();
    if (letters.width == 0) {
        fprintf(stderr, "icons: the console printed nothing to draw\n");
        return 1;
    }
    const std::vector<Colour> colours = {letters.screen, letters.ink, letters.screen};
    const struct {
        const char *name;
        int size;
        bool maskable;
    } ICONS[] = {{"icon-192.png", 192, false}, {"icon-512.png", 512, false}, {"icon-maskable.png", 512, true}};
    for (const auto &want : ICONS) {
        const Bytes file = png(want.size, icon(letters, want.size, want.maskable), colours, want.maskable ? 3 : 2);
        const std::string path = std::string(argv[1]) + "/" + want.name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(file.data()), static_cast<std::streamsize>(file.size()));
        out.close();
        if (!out) {
            fprintf(stderr, "icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
}
