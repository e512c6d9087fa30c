// The console's picture drawn as its display would show it, from any reader of its memory.
#include "picture.h"

#include "hw.h"

namespace picture {
namespace {

constexpr uint16_t MAP_HFLIP = 1 << hw::MAP_FLIP_SHIFT, MAP_VFLIP = 2 << hw::MAP_FLIP_SHIFT;

struct Colour {
    uint8_t r, g, b;
};

Colour expand(uint16_t bgr555) {
    auto channel = [](unsigned c) { return static_cast<uint8_t>(c << 3 | c >> 2); };
    return {channel(bgr555 & 31), channel(bgr555 >> 5 & 31), channel(bgr555 >> 10 & 31)};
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

void render(const std::function<uint16_t(uint32_t)> &read16, uint8_t *rgba) {
    const uint16_t dispcnt = read16(hw::DISPCNT.address);
    if (dispcnt & hw::DISP_FORCED_BLANK) return fill(rgba, {255, 255, 255});

    Colour palette[256];
    for (int i = 0; i < 256; i++) palette[i] = expand(read16(hw::PALETTE.base + 2 * i));
    if (hw::dispMode(dispcnt) != 0 || !(dispcnt & hw::DISP_BG2_ON)) return fill(rgba, palette[0]);

    const uint16_t bgcnt = read16(hw::BG2CNT.address);
    const bool wide = bgcnt >> hw::BG_SIZE_SHIFT & 1, tall = bgcnt >> hw::BG_SIZE_SHIFT & 2;
    const bool deep = bgcnt & hw::BG_256_COLOURS;
    const uint32_t chars = hw::VRAM.base + (bgcnt >> 2 & 3) * hw::CHAR_BLOCK_BYTES;
    const uint32_t screens = hw::VRAM.base + (bgcnt >> 8 & 31) * hw::SCREEN_BLOCK_BYTES;
    const unsigned widthMask = (wide ? 512 : 256) - 1, heightMask = (tall ? 512 : 256) - 1;
    const unsigned tileBytes = deep ? 64 : 32, rowBytes = deep ? 8 : 4;
    const unsigned hofs = read16(hw::BG2HOFS.address) & 0x1FF, vofs = read16(hw::BG2VOFS.address) & 0x1FF;

    for (int y = 0; y < HEIGHT; y++) {
        const unsigned mapY = (y + vofs) & heightMask;
        uint8_t *out = rgba + 4 * WIDTH * y;
        for (int x = 0; x < WIDTH;) {
            const unsigned mapX = (x + hofs) & widthMask;
            const unsigned cellX = mapX / 8, cellY = mapY / 8;
            // Screen blocks of 32 x 32 cells: left to right, then top to bottom.
            const unsigned block = (cellY / 32) * (wide ? 2 : 1) + cellX / 32;
            const uint32_t cellAddr =
                screens + block * hw::SCREEN_BLOCK_BYTES + 2 * ((cellY % 32) * hw::MAP_WIDTH + cellX % 32);
            const uint16_t cell = read16(cellAddr);
            const unsigned tileRow = cell & MAP_VFLIP ? 7 - mapY % 8 : mapY % 8;
            const uint32_t rowAddr = chars + (cell & hw::MAP_TILE) * tileBytes + tileRow * rowBytes;

            uint8_t indexes[8] = {};
            if (rowAddr + rowBytes <= hw::BG_VRAM.end()) {
                for (unsigned w = 0; w < rowBytes / 2; w++) {
                    const uint16_t word = read16(rowAddr + 2 * w);
                    if (deep) {
                        indexes[2 * w] = word & 0xFF;
                        indexes[2 * w + 1] = word >> 8;
                    } else {
                        for (unsigned n = 0; n < 4; n++) indexes[4 * w + n] = word >> (4 * n) & 15;
                    }
                }
            }
            const unsigned bank = deep ? 0 : (cell >> hw::MAP_BANK_SHIFT) * 16;
            for (unsigned px = mapX % 8; px < 8 && x < WIDTH; px++, x++) {
                const uint8_t index = indexes[cell & MAP_HFLIP ? 7 - px : px];
                // Index 0 is transparent: the backdrop, palette entry 0, shows through.
                put(out + 4 * x, index ? palette[bank + index] : palette[0]);
            }
        }
    }
}

}  // namespace picture
