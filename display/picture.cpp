// The console's picture drawn as its display would show it, from any reader of its memory.
#include "picture.h"

#include "hw.h"

namespace picture {
namespace {

struct Colour {
    uint8_t r, g, b;
};

Colour expand(hw::Stored<hw::Colour> colour) {
    // Repeats the top three of the five bits at the bottom, so the range stays full: 31 gives 248
    // | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
    auto channel = [](unsigned c) { return static_cast<uint8_t>(c << 3 | c >> 2); };
    return {channel(hw::red.of(colour)), channel(hw::green.of(colour)), channel(hw::blue.of(colour))};
}

void put(uint8_t *pixel, Colour c) {
    pixel[0] = c.r;
    pixel[1] = c.g;
    pixel[2] = c.b;
    pixel[3] = 255;
}

void fill(uint8_t *rgba, Colour c) {
    for (int i = 0; i < WIDTH * HEIGHT; i++) put(rgba + 4 * i, c);
}

}  // namespace

// Reads memory only through read16; rgba must have room for 4 * WIDTH * HEIGHT bytes, and every
// path fills them all.
void render(const std::function<uint16_t(uint32_t)> &read16, uint8_t *rgba) {
    const hw::Stored<hw::DispCnt> dispcnt{read16(hw::DISPCNT.address)};
    if (hw::dispForcedBlank.of(dispcnt)) return fill(rgba, {255, 255, 255});

    Colour palette[256];
    for (unsigned i = 0; i < 256; i++) palette[i] = expand({read16(hw::paletteEntry(i))});
    // Only background 2 in mode 0 is drawn; any other set-up shows the backdrop colour alone.
    if (hw::dispMode.of(dispcnt) != 0 || !hw::dispBg2.of(dispcnt)) return fill(rgba, palette[0]);

    const hw::Stored<hw::BgCnt> bgcnt{read16(hw::BG2CNT.address)};
    const bool wide = hw::bgSize.of(bgcnt) & hw::BG_SIZE_WIDE, tall = hw::bgSize.of(bgcnt) & hw::BG_SIZE_TALL;
    const bool deep = hw::bg256Colours.of(bgcnt);
    const uint32_t chars = hw::charBlock(hw::bgCharBlock.of(bgcnt));
    const uint32_t screens = hw::screenBlock(hw::bgScreenBlock.of(bgcnt));
    // The sizes are powers of two, so masking wraps the scrolled position: on a tall map, y 159
    // with offset 400 is 559 & 511 = 47.
    const unsigned widthMask = (wide ? 512 : 256) - 1, heightMask = (tall ? 512 : 256) - 1;
    const unsigned tileBytes = deep ? hw::TILE_BYTES_256 : hw::TILE_BYTES_16, rowBytes = tileBytes / hw::TILE_PIXELS;
    const unsigned hofs = hw::bgOffset.of(hw::Stored<hw::BgOffset>{read16(hw::BG2HOFS.address)});
    const unsigned vofs = hw::bgOffset.of(hw::Stored<hw::BgOffset>{read16(hw::BG2VOFS.address)});

    for (int y = 0; y < HEIGHT; y++) {
        const unsigned mapY = (y + vofs) & heightMask;
        uint8_t *out = rgba + 4 * WIDTH * y;
        // x is advanced by the pixel loop below, so each turn reads one map cell and draws what is
        // visible of its tile row.
        for (int x = 0; x < WIDTH;) {
            const unsigned mapX = (x + hofs) & widthMask;
            // On a map both wide and tall, cell (40, 35) lies in block 1 * 2 + 1 = 3; on a narrow
            // one, the lower block is 1.
            const unsigned cellX = mapX / 8, cellY = mapY / 8;
            // Screen blocks of 32 x 32 cells: left to right, then top to bottom.
            const unsigned block = (cellY / 32) * (wide ? 2 : 1) + cellX / 32;
            const uint32_t cellAddr =
                screens + block * hw::SCREEN_BLOCK_BYTES + 2 * ((cellY % 32) * hw::MAP_WIDTH + cellX % 32);
            const hw::Stored<hw::MapEntry> cell{read16(cellAddr)};
            const unsigned flip = hw::mapFlip.of(cell);
            const unsigned tileRow = flip & hw::FLIP_DOWN ? 7 - mapY % 8 : mapY % 8;
            const uint32_t rowAddr = chars + hw::mapTile.of(cell) * tileBytes + tileRow * rowBytes;

            uint8_t indexes[8] = {};
            // A tile number can point past background memory; such a row is not read, and its
            // indexes stay 0, which shows the backdrop.
            if (rowAddr + rowBytes <= hw::BG_VRAM.end()) {
                for (unsigned w = 0; w < rowBytes / 2; w++) {
                    const hw::Stored<hw::PixelPair> word{read16(rowAddr + 2 * w)};
                    if (deep) {
                        indexes[2 * w] = hw::leftPixel.of(word);
                        indexes[2 * w + 1] = hw::rightPixel.of(word);
                    } else {
                        // Four pixels a word, the leftmost in the lowest bits: 0x4321 gives 1, 2,
                        // 3, 4.
                        for (unsigned n = 0; n < 4; n++) indexes[4 * w + n] = word.bits >> (4 * n) & 15;
                    }
                }
            }
            const unsigned bank = deep ? 0 : hw::mapBank.of(cell) * 16;
            // With offset 3 the first tile starts at px 3 and gives five pixels, so later tiles
            // start at px 0; the last is cut at WIDTH.
            for (unsigned px = mapX % 8; px < 8 && x < WIDTH; px++, x++) {
                const uint8_t index = indexes[flip & hw::FLIP_ACROSS ? 7 - px : px];
                // Index 0 is transparent: the backdrop, palette entry 0, shows through.
                put(out + 4 * x, index ? palette[bank + index] : palette[0]);
            }
        }
    }
}

}  // namespace picture
