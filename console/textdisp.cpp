// The text console: display set-up, printing, line feeds and scrolling over the map ring.
#include "textdisp.h"

#include <stdarg.h>
#include <stdio.h>

#include "hw.h"

namespace {

constexpr uint16_t COLUMNS = 30;
constexpr uint16_t ROWS = 20;
constexpr uint16_t RING_ROWS = hw::MAP_RING_ROWS;
constexpr uint16_t MAP_WIDTH = hw::MAP_WIDTH;
constexpr uint16_t BLANK = 0x0020;
constexpr int BUF_SIZE = 128;

}  // namespace

CTextDisp *ptd;
alignas(CTextDisp) unsigned char tdmem[sizeof(CTextDisp)];

CTextDisp::CTextDisp() { Init(); }

static void blankRow(uint16_t *map, uint16_t ringRow) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(map + ringRow * MAP_WIDTH);
    // One store per cell, no loop counting: the main screen blanks a few hundred cells a key press.
#pragma GCC unroll 30
    for (uint16_t c = 0; c < COLUMNS; c++) hw::write16(first + 2 * c, BLANK);
}

int16_t CTextDisp::Init() {
    static const uint8_t map[6] = {0, 6, 12, 18, 25, 31};

    textMap = reinterpret_cast<uint16_t *>(uintptr_t{hw::MAP_RING});
    hw::write(hw::DISPCNT, hw::dispMode(0) | hw::DISP_BG2_ON);
    hw::write(hw::BG2CNT, hw::BG_MAP_32X64 | hw::BG_AFFINE_WRAP | hw::bgScreenBase(hw::BG2_SCREEN_BLOCK) |
                              hw::BG_256_COLOURS | hw::bgCharBase(hw::BG2_CHAR_BLOCK));
    bgColor = 0;
    textColor = 31;
    orientation = 0;

    for (uint16_t i = 0; i < 32; i++) hw::write16(hw::PALETTE.base + 2 * i, i | i << 5 | i << 10);
    for (uint16_t i = 0; i < 6; i++)
        for (uint16_t j = 0; j < 6; j++)
            for (uint16_t k = 0; k < 6; k++)
                hw::write16(hw::PALETTE.base + 2 * (32 + 36 * i + 6 * j + k), map[i] << 10 | map[j] << 5 | map[k]);

    // Two neighbouring pixels per word, by their two font bits (left pixel in bit 1).
    const uint16_t pairs[4] = {
        static_cast<uint16_t>(bgColor | bgColor << 8), static_cast<uint16_t>(bgColor | textColor << 8),
        static_cast<uint16_t>(textColor | bgColor << 8), static_cast<uint16_t>(textColor | textColor << 8)};
    // Tiles 21-127 lie one after the other, 8 bytes a row, as the font's rows do.
    uint32_t word = hw::VRAM.base + 64 * 21;
    for (unsigned i = 0; i < sizeof fontData; i++, word += 8) {
        const uint8_t bits = fontData[i];
        hw::write16(word, pairs[bits >> 6]);
        hw::write16(word + 2, pairs[bits >> 4 & 3]);
        hw::write16(word + 4, pairs[bits >> 2 & 3]);
        hw::write16(word + 6, pairs[bits & 3]);
    }

    Clear();
    ptd = this;
    return 0;
}

static uint16_t *ringRow(uint16_t *map, uint16_t y) { return map + y % RING_ROWS * MAP_WIDTH; }

template <bool FORMAT>
const char *CTextDisp::Draw(const char *string) {
    const uint16_t flips = (orientation & 3) << hw::MAP_FLIP_SHIFT;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(string);
    const uintptr_t cut = reinterpret_cast<uintptr_t>(p) + (BUF_SIZE - 1);  // where formatting would cut
    uint16_t *cell = ringRow(textMap, yPos) + xPos;
    uint16_t *full = ringRow(textMap, yPos) + COLUMNS;  // the cell after the row's last
    for (;; p++) {
        const unsigned byte = *p;
        if (__builtin_expect(byte - 21 <= 127 - 21, 1)) {
            if (FORMAT && __builtin_expect(byte == '%' || reinterpret_cast<uintptr_t>(p) == cut, 0)) break;
            if (__builtin_expect(cell == full, 0)) {
                crlf();
                cell = ringRow(textMap, yPos);
                full = cell + COLUMNS;
            }
            hw::write16(reinterpret_cast<uintptr_t>(cell), byte | flips);
            cell++;
            continue;
        }
        if (byte == 0 || (FORMAT && reinterpret_cast<uintptr_t>(p) == cut)) break;
        if (cell == full) {
            crlf();
            cell = ringRow(textMap, yPos);
            full = cell + COLUMNS;
        }
        if (byte == '\n') {
            crlf();
            cell = ringRow(textMap, yPos);
            full = cell + COLUMNS;
        }
    }
    xPos = static_cast<uint16_t>(COLUMNS - (full - cell));
    return reinterpret_cast<const char *>(p);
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
    char digits[10];
    int count = 0;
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
    va_copy(whole, args);
    int n = from;
    for (const char *f = format + from; *f != 0 && n < BUF_SIZE - 1; f++) {
        if (*f != '%') {
            buf[n++] = *f;
            continue;
        }
        const char *text;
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
    blankRow(textMap, yPos % RING_ROWS);
    return 0;
}

int16_t CTextDisp::Scroll(short val) {
    scrollPos += val;
    hw::write(hw::BG2VOFS, (scrollPos % RING_ROWS) * 8);
    return 0;
}

int16_t CTextDisp::Clear() {
    xPos = 0;
    yPos = 0;
    scrollPos = 0;
    Scroll(0);
    for (uint16_t r = 0; r < ROWS; r++) blankRow(textMap, r);
    return 0;
}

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
    if (key) *key = hw::read(hw::KEYINPUT);
    return 0;
}

int16_t CTextDisp::SetProperty(DispProp, short) { return 0; }

extern "C" void TDInit() {
    CTextDisp tdtemp;
    const unsigned char *from = reinterpret_cast<const unsigned char *>(&tdtemp);
    for (unsigned i = 0; i < sizeof tdtemp; i++) tdmem[i] = from[i];
    ptd = reinterpret_cast<CTextDisp *>(tdmem);
}

extern "C" void TDPrintf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    ptd->VPrintf(format, args);
    va_end(args);
}
