// The hardware seam: the one place that knows which machine the program runs on. The program
// reaches registers, palette and video RAM through typed names and handles; access by address
// is the seam's own (hw::detail::Bus), which the simulated board serves on the PC (board.h).
#pragma once
#include <stdint.h>

#include "memmap.h"

// The program's variables on the simulated board lie in two sections, which power-on resets as
// the cartridge's start-up and work RAM would: those that start with a value (HW_DATA), and
// those that start with whatever the RAM holds (HW_BSS). On the cartridge they are plain.
#if defined(TOLVANE_HOST_BOARD)
#define HW_DATA __attribute__((section("tolvane_data")))
#define HW_BSS __attribute__((section("tolvane_bss")))
#else
#define HW_DATA
#define HW_BSS
#endif

namespace hw {

template <typename KIND>
struct Value {
    uint16_t bits;

    constexpr Value operator|(Value other) const { return {static_cast<uint16_t>(bits | other.bits)}; }
    constexpr bool operator==(Value other) const { return bits == other.bits; }
};

// A field of a kind of value, the one definition of where it lies: field(n) is the value with
// the field n (cut to the field's width), field.of(v) reads it back.
template <typename V, unsigned AT, unsigned WIDTH>
struct Field {
    static constexpr unsigned SHIFT = AT, MASK = (1u << WIDTH) - 1;

    constexpr V operator()(unsigned n) const { return {static_cast<uint16_t>((n & MASK) << SHIFT)}; }
    constexpr unsigned of(V value) const { return value.bits >> SHIFT & MASK; }
    constexpr unsigned of(unsigned bits) const { return bits >> SHIFT & MASK; }
};

// Display control.
inline constexpr Field<DispCnt, 0, 3> dispMode{};
inline constexpr Field<DispCnt, 7, 1> dispForcedBlank{};
inline constexpr Field<DispCnt, 10, 1> dispBg2{};
inline constexpr DispCnt DISP_FORCED_BLANK = dispForcedBlank(1), DISP_BG2_ON = dispBg2(1);

// Background control.
inline constexpr Field<BgCnt, 2, 2> bgCharBlock{};
inline constexpr Field<BgCnt, 7, 1> bg256Colours{};
inline constexpr Field<BgCnt, 8, 5> bgScreenBlock{};
// The display-area wrap of rotating and scaling backgrounds; a text background ignores it.
inline constexpr Field<BgCnt, 13, 1> bgAffineWrap{};
// The map's size in screen blocks: bit 0 two across, bit 1 two down.
inline constexpr Field<BgCnt, 14, 2> bgSize{};
inline constexpr unsigned BG_SIZE_WIDE = 1, BG_SIZE_TALL = 2;
inline constexpr BgCnt BG_256_COLOURS = bg256Colours(1), BG_AFFINE_WRAP = bgAffineWrap(1);
inline constexpr BgCnt BG_MAP_32X64 = bgSize(BG_SIZE_TALL);

// A background's scroll offset, in pixels.
inline constexpr Field<BgOffset, 0, 9> bgOffset{};

// A palette entry: 15-bit colour, red in the low bits.
using Colour = Value<struct ColourKind>;
inline constexpr Field<Colour, 0, 5> red{};
inline constexpr Field<Colour, 5, 5> green{};
inline constexpr Field<Colour, 10, 5> blue{};
// Channels of 0 to 31, not cut: the console's palette set-up stays one expression an entry.
constexpr Colour rgb15(int r, int g, int b) {
    return {static_cast<uint16_t>(r << red.SHIFT | g << green.SHIFT | b << blue.SHIFT)};
}

// A map entry: tile number, the flip bits (1 across, 2 down), and for 16-colour tiles the palette bank.
using MapEntry = Value<struct MapEntryKind>;
inline constexpr Field<MapEntry, 0, 10> mapTile{};
inline constexpr Field<MapEntry, 10, 2> mapFlip{};
inline constexpr Field<MapEntry, 12, 4> mapBank{};
inline constexpr unsigned FLIP_ACROSS = 1, FLIP_DOWN = 2;
inline constexpr unsigned MAP_WIDTH = 32;

// Tiles: 8 rows of 8 pixels, a byte a pixel (256 colours) or half a byte (16 colours, left pixel
// in the low half).
inline constexpr unsigned TILE_BYTES_256 = 64, TILE_BYTES_16 = 32;
using PixelPair = Value<struct PixelPairKind>;
inline constexpr Field<PixelPair, 0, 8> leftPixel{};
inline constexpr Field<PixelPair, 8, 8> rightPixel{};

constexpr uint32_t charBlock(unsigned block) { return VRAM.base + block * CHAR_BLOCK_BYTES; }
constexpr uint32_t screenBlock(unsigned block) { return VRAM.base + block * SCREEN_BLOCK_BYTES; }
constexpr uint32_t paletteEntry(unsigned index) { return PALETTE.base + 2 * index; }

// The console's background 2: 256-colour tiles from video RAM's start, the map ring from its
// screen block, 64 rows of 32 cells; a glyph tile for each character from 21 to 127.
inline constexpr unsigned BG2_CHAR_BLOCK = 0, BG2_SCREEN_BLOCK = 8;
inline constexpr uint32_t MAP_RING = screenBlock(BG2_SCREEN_BLOCK);
inline constexpr unsigned MAP_RING_ROWS = 64;
inline constexpr uint32_t MAP_RING_BYTES = 2 * MAP_WIDTH * MAP_RING_ROWS;
inline constexpr unsigned FIRST_GLYPH = 21, LAST_GLYPH = 127;

constexpr uint32_t ringCell(unsigned ringRow, unsigned column) { return MAP_RING + 2 * (ringRow * MAP_WIDTH + column); }
constexpr uint32_t glyphTile(unsigned character) { return charBlock(BG2_CHAR_BLOCK) + character * TILE_BYTES_256; }

class PaletteEntry;
class MapCell;
class TileRow256;

namespace detail {

template <typename...>
inline constexpr bool NEVER = false;
template <typename A, typename B>
inline constexpr bool SAME = false;
template <typename A>
inline constexpr bool SAME<A, A> = true;

// 16-bit access by address: the seam's own, for the typed names and handles below.
class Bus {
    static uint16_t read16(uint32_t addr);
    static void write16(uint32_t addr, uint16_t value);

    template <uint32_t ADDRESS, Access ACCESS, typename VALUE>
    friend VALUE read(Register<ADDRESS, ACCESS, VALUE>);
    template <uint32_t ADDRESS, Access ACCESS, typename VALUE, typename GIVEN>
    friend void write(Register<ADDRESS, ACCESS, VALUE>, GIVEN);
    friend class hw::PaletteEntry;
    friend class hw::MapCell;
    friend class hw::TileRow256;
};

#if !defined(TOLVANE_HOST_BOARD)
inline uint16_t Bus::read16(uint32_t addr) { return *reinterpret_cast<volatile uint16_t *>(addr); }
inline void Bus::write16(uint32_t addr, uint16_t value) { *reinterpret_cast<volatile uint16_t *>(addr) = value; }
#endif

template <uint32_t ADDRESS, Access ACCESS, typename VALUE>
inline VALUE read(Register<ADDRESS, ACCESS, VALUE>) {
    static_assert(ACCESS != Access::WRITE_ONLY, "read of a write-only register");
    return {Bus::read16(ADDRESS)};
}

template <uint32_t ADDRESS, Access ACCESS, typename VALUE, typename GIVEN>
inline void write(Register<ADDRESS, ACCESS, VALUE>, GIVEN value) {
    static_assert(ACCESS != Access::READ_ONLY, "write to a read-only register");
    constexpr bool own = SAME<GIVEN, VALUE>;
    static_assert(own, "a register takes only its own kind of value, made from its fields (hw.h)");
    if constexpr (own) Bus::write16(ADDRESS, value.bits);
}

}  // namespace detail

// Registers by their typed names (memmap.h): a read of a write-only one, a write to a
// read-only one, or a write of another register's kind of value, does not compile.
using detail::read;
using detail::write;

// Access by address is not the program's: these stand in the way with the reason.
template <typename... ANY>
void read16(ANY...) {
    static_assert(detail::NEVER<ANY...>, "no access by address: read a register by its name with hw::read");
}
template <typename... ANY>
void write16(ANY...) {
    static_assert(detail::NEVER<ANY...>,
                  "no access by address: write a register by its name with hw::write, palette and video RAM "
                  "through hw::palette, hw::mapCell and hw::TileRow256");
}

// Palette RAM: hw::palette[i] = hw::rgb15(r, g, b).
class PaletteEntry {
public:
    explicit constexpr PaletteEntry(unsigned index) : index_(index) {}
    void operator=(Colour colour) const { detail::Bus::write16(paletteEntry(index_), colour.bits); }

private:
    unsigned index_;
};
struct Palette {
    constexpr PaletteEntry operator[](unsigned index) const { return PaletteEntry(index); }
};
inline constexpr Palette palette{};

// A cell of a background map in video RAM, by its place: hw::mapCell(cell) = entry; [n] is the
// cell n places after it.
class MapCell {
public:
    explicit MapCell(uint16_t *at) : at_(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at))) {}
    MapCell operator[](unsigned n) const { return MapCell(at_ + 2 * n); }
    void operator=(MapEntry entry) const { detail::Bus::write16(at_, entry.bits); }

private:
    explicit MapCell(uint32_t at) : at_(at) {}
    uint32_t at_;
};
inline MapCell mapCell(uint16_t *at) { return MapCell(at); }
// The first cell of a screen block (the PC only computes with it, the board serves its cells).
inline uint16_t *mapCells(unsigned block) { return reinterpret_cast<uint16_t *>(uintptr_t{screenBlock(block)}); }

// A row of a 256-colour tile, and the rows after it (a tile's 8, then the next tile's), written
// a pair of pixels at a time.
class TileRow256 {
public:
    static constexpr unsigned BYTES = TILE_BYTES_256 / TILE_PIXELS;

    constexpr TileRow256(unsigned charBlockNumber, unsigned tile)
        : at_(charBlock(charBlockNumber) + tile * TILE_BYTES_256) {}
    constexpr TileRow256 operator+(unsigned rows) const { return TileRow256(at_ + rows * BYTES); }
    void set(unsigned pair, PixelPair pixels) const { detail::Bus::write16(at_ + 2 * pair, pixels.bits); }

private:
    explicit constexpr TileRow256(uint32_t at) : at_(at) {}
    uint32_t at_;
};

}  // namespace hw
