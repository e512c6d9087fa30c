// The text console: display set-up, printing, line feeds and scrolling over the map ring.
#include "textdisp.h"

#include <new>
#include <stdarg.h>
#include <stdio.h>

#include "hw.h"

namespace {

// Writes text as entries of a tile map used as a ring of rows, so scrolling changes an offset
// register and blanks one row instead of copying the screen. Init prepares the display, palette
// and glyph tiles and makes its object the current console, which has to happen before anything is
// printed. Printf and TDPrintf go through VPrintf, where Draw writes the plain start of the format
// and only the remainder is formatted in a buffer. The visible window is the ROWS rows from
// scrollPos, and crlf keeps yPos within it by scrolling.
constexpr uint16_t COLUMNS = hw::SCREEN_COLUMNS;
constexpr uint16_t ROWS = hw::SCREEN_ROWS;
constexpr uint16_t RING_ROWS = hw::MAP_RING_ROWS;
constexpr uint16_t MAP_WIDTH = hw::MAP_WIDTH;
constexpr hw::MapEntry BLANK = hw::mapTile(' ');
constexpr int BUF_SIZE = 128;

// Init writes one tile row for each byte of fontData, so a table of another size would leave
// glyphs unset or run into the tiles after the last glyph.
static_assert(sizeof fontData == (hw::LAST_GLYPH - hw::FIRST_GLYPH + 1) * hw::TILE_PIXELS, "a font row a tile row");

}  // namespace

// TDPrintf follows this pointer without a test, so a console must have been constructed first.
HW_BSS CTextDisp *ptd;
alignas(CTextDisp) unsigned char tdmem[sizeof(CTextDisp)] HW_BSS;

CTextDisp::CTextDisp() { Init(); }

static hw::MapCell ringRow(hw::MapCell map, uint16_t y) { return map[y % RING_ROWS * MAP_WIDTH]; }

static void blankRow(hw::MapCell map, uint16_t y) {
    const hw::MapCell first = ringRow(map, y);
    // One store per cell, no loop counting: the main screen blanks a few hundred cells a key press.
#pragma GCC unroll 30
    for (uint16_t c = 0; c < COLUMNS; c++) first[c] = BLANK;
}

int16_t CTextDisp::Init() {
    static const uint8_t map[6] = {0, 6, 12, 18, 25, 31};

    textMap = hw::mapCell(hw::BG2_SCREEN_BLOCK, 0);
    hw::write(hw::DISPCNT, hw::dispMode(0) | hw::DISP_BG2_ON);
    hw::write(hw::BG2CNT, hw::BG_MAP_32X64 | hw::BG_AFFINE_WRAP | hw::bgScreenBlock(hw::BG2_SCREEN_BLOCK) |
                              hw::BG_256_COLOURS | hw::bgCharBlock(hw::BG2_CHAR_BLOCK));
    bgColor = 0;
    textColor = 31;
    orientation = 0;

    for (uint16_t i = 0; i < 32; i++) hw::palette[i] = hw::rgb15(i, i, i);
    for (uint16_t i = 0; i < 6; i++)
        for (uint16_t j = 0; j < 6; j++)
            for (uint16_t k = 0; k < 6; k++) hw::palette[32 + 36 * i + 6 * j + k] = hw::rgb15(map[k], map[j], map[i]);

    // Two neighbouring pixels per word, by their two font bits (left pixel in bit 1).
    const hw::PixelPair pairs[4] = {
        hw::leftPixel(bgColor) | hw::rightPixel(bgColor), hw::leftPixel(bgColor) | hw::rightPixel(textColor),
        hw::leftPixel(textColor) | hw::rightPixel(bgColor), hw::leftPixel(textColor) | hw::rightPixel(textColor)};
    // The glyph tiles lie one after the other, a tile row a font row.
    const hw::TileRow256 glyphs(hw::BG2_CHAR_BLOCK, hw::FIRST_GLYPH);
    for (unsigned i = 0; i < sizeof fontData; i++) {
        const uint8_t bits = fontData[i];
        const hw::TileRow256 row = glyphs + i;
        row.set(0, pairs[bits >> 6]);
        row.set(1, pairs[bits >> 4 & 3]);
        row.set(2, pairs[bits >> 2 & 3]);
        row.set(3, pairs[bits & 3]);
    }

    Clear();
    ptd = this;
    return 0;
}

template <bool FORMAT>
const char *CTextDisp::Draw(const char *string) {
    const hw::MapEntry flips = hw::mapFlip(orientation);
    unsigned i = 0;
    hw::MapCell cell = ringRow(textMap, yPos)[xPos];
    hw::MapCell full = ringRow(textMap, yPos)[COLUMNS];  // the cell after the row's last
    for (;; i++) {
        const unsigned byte = static_cast<unsigned char>(string[i]);
        if (__builtin_expect(byte - hw::FIRST_GLYPH <= hw::LAST_GLYPH - hw::FIRST_GLYPH, 1)) {
            if (FORMAT && __builtin_expect(byte == '%' || i == BUF_SIZE - 1, 0)) break;
            // Only a full row wraps: a column past its end writes on along the map.
            if (__builtin_expect(cell == full, 0)) {
                crlf();
                cell = ringRow(textMap, yPos);
                full = cell[COLUMNS];
            }
            cell = hw::mapTile(byte) | flips;
            cell = cell[1];
            continue;
        }
        if (byte == 0 || (FORMAT && i == BUF_SIZE - 1)) break;
        if (cell == full) {
            crlf();
            cell = ringRow(textMap, yPos);
            full = cell[COLUMNS];
        }
        if (byte == '\n') {
            crlf();
            cell = ringRow(textMap, yPos);
            full = cell[COLUMNS];
        }
    }
    xPos = static_cast<uint16_t>(COLUMNS - (full - cell));
    return string + i;
}

int16_t CTextDisp::Print(const char *string) {
    Draw<false>(string);
    return 0;
}

static int putText(char *buf, int n, const char *text) {
    while (*text != 0 && n < BUF_SIZE - 1) buf[n++] = *text++;
    return n;
}

static int putDecimal(char *buf, int n, int value) {
    // Ten digits hold the largest magnitude, 2147483648; the sign goes straight to buf.
    char digits[10];
    int count = 0;
    // Negating as unsigned also works for the lowest int, whose magnitude does not fit an int.
    unsigned rest = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0 && n < BUF_SIZE - 1) buf[n++] = '-';
    while (count > 0 && n < BUF_SIZE - 1) buf[n++] = digits[--count];
    return n;
}

// The text vsnprintf would leave in buf, from its byte `from` on (the bytes before it are plain
// text: no conversion). "%d", "%s" and "%%" are done here, a few hundred cycles cheaper each; a
// format with any other conversion goes to vsnprintf.
static const char *formatText(char *buf, const char *format, int from, va_list args) {
    va_list whole;
    // The loop uses up args as it goes, so the fallback needs its own list still at the first
    // argument.
    va_copy(whole, args);
    int n = from;
    for (const char *f = format + from; *f != 0 && n < BUF_SIZE - 1; f++) {
        if (*f != '%') {
            buf[n++] = *f;
            continue;
        }
        const char *text;
        // Anything unmatched leaves the switch for vsnprintf: a width as in "%3d", a '%' that ends
        // the format, or a null string.
        switch (*++f) {
        case 'd':
            n = putDecimal(buf, n, va_arg(args, int));
            continue;
        case 's':
            if ((text = va_arg(args, const char *)) == nullptr) break;
            n = putText(buf, n, text);
            continue;
        case '%':
            buf[n++] = '%';
            continue;
        }
        // Formats again from the start and overwrites what was built so far; the caller still gets
        // only the part after the bytes already drawn.
        vsnprintf(buf, BUF_SIZE, format, whole);
        va_end(whole);
        return buf + from;
    }
    buf[n] = 0;
    va_end(whole);
    return buf + from;
}

// The plain text before the first conversion is drawn straight from the format.
int16_t CTextDisp::VPrintf(const char *format, va_list args) {
    const char *rest = Draw<true>(format);
    if (*rest != '%') return 0;
    char buf[BUF_SIZE];
    // Print does not interpret '%', so one produced by "%%" or by an argument is drawn as it is.
    return Print(formatText(buf, format, static_cast<int>(rest - format), args));
}

int16_t CTextDisp::Printf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    int16_t result = VPrintf(format, args);
    va_end(args);
    return result;
}

int16_t CTextDisp::crlf() {
    xPos = 0;
    yPos++;
    if (static_cast<uint16_t>(yPos - scrollPos) == ROWS) {
        Scroll(1);
        if (scrollPos >= RING_ROWS && yPos >= RING_ROWS) {
            scrollPos -= RING_ROWS;
            yPos -= RING_ROWS;
        }
    }
    blankRow(textMap, yPos);
    return 0;
}

int16_t CTextDisp::Scroll(short val) {
    scrollPos += val;
    hw::write(hw::BG2VOFS, hw::bgOffset(scrollPos % RING_ROWS * hw::TILE_PIXELS));
    return 0;
}

// Rows below the screen keep their old text; crlf blanks each as it is reached.
int16_t CTextDisp::Clear() {
    xPos = 0;
    yPos = 0;
    scrollPos = 0;
    Scroll(0);
    for (uint16_t r = 0; r < ROWS; r++) blankRow(textMap, r);
    return 0;
}

// y counts from the top of the screen, hence the added scrollPos. Draw detects the row's end by
// equality, so x must not exceed COLUMNS.
int16_t CTextDisp::SetPosition(unsigned short x, unsigned short y) {
    xPos = x;
    yPos = scrollPos + y;
    return 0;
}

int16_t CTextDisp::GetPosition(unsigned short *x, unsigned short *y) {
    if (x) *x = xPos;
    if (y) *y = static_cast<uint16_t>(yPos - scrollPos) % RING_ROWS;
    return 0;
}

int16_t CTextDisp::GetKey(unsigned short *key) {
    if (key) *key = hw::read(hw::KEYINPUT).bits();
    return 0;
}

int16_t CTextDisp::SetProperty(DispProp, short) { return 0; }

extern "C" void TDInit() {
    CTextDisp tdtemp;
    ptd = new (tdmem) CTextDisp(tdtemp);
}

extern "C" void TDPrintf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    ptd->VPrintf(format, args);
    va_end(args);
}
