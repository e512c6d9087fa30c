// Text console: 30 x 20 characters on background 2, over a 64-row map ring.
#pragma once
#include <stdarg.h>
#include <stdint.h>

#include "hw.h"

extern "C" void TDPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));

enum DispProp { DP_COLOR = 0, DP_REVERSE = 1, DP_ORIENTATION = 2 };

class CTextDisp {
public:
    CTextDisp();
    int16_t Print(const char *string);
    int16_t Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    int16_t GetKey(unsigned short *key);
    int16_t Clear();
    int16_t SetProperty(DispProp property, short val);
    int16_t SetPosition(unsigned short x, unsigned short y);
    int16_t GetPosition(unsigned short *x, unsigned short *y);
    int16_t Scroll(short val);

private:
    int16_t Init();
    int16_t crlf();
    // Print's drawing; with FORMAT it stops at a '%' or after 127 bytes. Returns where it stopped.
    template <bool FORMAT> const char *Draw(const char *string);
    int16_t VPrintf(const char *format, va_list args);
    friend void ::TDPrintf(const char *format, ...);

    uint16_t xPos;
    uint16_t yPos;
    uint16_t scrollPos;
    // The map ring's first cell.
    hw::MapCell textMap;
    uint8_t bgColor;
    uint8_t textColor;
    uint8_t orientation;
};

extern CTextDisp *ptd;
alignas(CTextDisp) extern unsigned char tdmem[sizeof(CTextDisp)];
extern const unsigned char fontData[856];

extern "C" void TDInit();
