// Draws the app's icons from the console itself: the title's first letters printed by the text
// console on the simulated board and drawn as its display shows them, enlarged into PNG files.
//
//     tolvane-icons FOLDER     (a PC program, run at build time)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "board.h"
#include "pngfile.h"
#include "textdisp.h"
#include "view.h"

namespace {

const char LETTERS[] = "To";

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
        fprintf(stderr, "usage: tolvane-icons FOLDER\n");
        return 2;
    }
    const Letters letters = printed();
    if (letters.width == 0) {
        fprintf(stderr, "icons: the console printed nothing to draw\n");
        return 1;
    }
    auto rgb = [](Colour c) { return png::Rgb{c.r, c.g, c.b}; };
    const std::vector<png::Rgb> colours = {rgb(letters.screen), rgb(letters.ink), rgb(letters.screen)};
    const struct {
        const char *name;
        int size;
        bool maskable;
    } ICONS[] = {{"icon-192.png", 192, false}, {"icon-512.png", 512, false}, {"icon-maskable.png", 512, true}};
    for (const auto &want : ICONS) {
        const std::string path = std::string(argv[1]) + "/" + want.name;
        try {
            png::writeIndexed(path, icon(letters, want.size, want.maskable), want.size, want.size, colours,
                              want.maskable ? 3 : 2);
        } catch (const std::exception &e) {
            fprintf(stderr, "icons: %s\n", e.what());
            return 1;
        }
    }
}
