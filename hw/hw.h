// The hardware seam: the one place that knows which machine the program runs on. The program
// reaches registers, palette and video RAM through typed names and handles; no address is
// reachable from outside. Access by address is the seam's own (hw::detail::Bus), which the
// simulated board serves on the PC (board.h).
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

namespace detail {

template <typename...>
inline constexpr bool NEVER = false;
template <typename A, typename B>
inline constexpr bool SAME = false;
template <typename A>
inline constexpr bool SAME<A, A> = true;

// Never defined: a build that keeps a call to it stops with the reason.
void outOfRange() __attribute__((error("a constant out of its range (hw.h gives each range)")));

// n, which must be below limit (a power of two): a constant above it does not compile, a number
// known only at run time is cut to the range.
[[gnu::always_inline]] constexpr unsigned cut(unsigned n, unsigned limit) {
    if (__builtin_constant_p(n) && n >= limit) outOfRange();
    return n & (limit - 1);
}

class Bus;
struct Tables;
class PaletteEntry;

// Bits read from the bus, on their way into a value: only the bus makes one.
class Word {
public:
    const uint16_t bits;

private:
    explicit constexpr Word(uint16_t word) : bits(word) {}
    friend class Bus;
};

}  // namespace detail

struct Palette;
class MapCell;
class TileRow256;

template <typename V, unsigned AT, unsigned WIDTH>
class Field;

namespace detail {
template <typename V, unsigned AT, unsigned WIDTH>
constexpr bool inFieldTable();
}

// A 16-bit value of one kind, made only from its fields (and read from its registers): its bits
// can be looked at, never set.
template <typename KIND>
class Value {
public:
    explicit constexpr Value(detail::Word word) : bits_(word.bits) {}
    constexpr uint16_t bits() const { return bits_; }
    constexpr Value operator|(Value other) const { return Value(bits_ | other.bits_); }
    constexpr bool operator==(Value other) const { return bits_ == other.bits_; }
    constexpr bool operator!=(Value other) const { return bits_ != other.bits_; }

private:
    explicit constexpr Value(unsigned bits) : bits_(static_cast<uint16_t>(bits)) {}
    uint16_t bits_;

    // Only a field of hw.h's table makes a value, and only within its bits.
    template <unsigned AT, unsigned WIDTH>
    [[gnu::always_inline]] friend constexpr Value fieldValue(const Field<Value, AT, WIDTH> &, unsigned bits) {
        static_assert(detail::inFieldTable<Value, AT, WIDTH>(), "not a field of hw.h's table (HW_FIELDS)");
        return Value(bits & ((1u << WIDTH) - 1) << AT);
    }
};

// Bits as the machine holds them, for those that look at it from outside (the display's
// readers): their fields can be read, and they are no value to write.
template <typename V>
struct Stored {
    uint16_t bits;
};

// A field of a kind of value, the one definition of where it lies: field(n) is the value with
// the field n, field.of(v) reads it back. The fields are hw.h's own (below).
template <typename V, unsigned AT, unsigned WIDTH>
class Field {
public:
    static constexpr unsigned SHIFT = AT, MASK = (1u << WIDTH) - 1;

    [[gnu::always_inline]] constexpr V operator()(unsigned n) const {
        return fieldValue(*this, detail::cut(n, MASK + 1) << SHIFT);
    }
    constexpr unsigned of(V value) const { return value.bits() >> SHIFT & MASK; }
    constexpr unsigned of(Stored<V> stored) const { return stored.bits >> SHIFT & MASK; }

private:
    constexpr Field() {}
    friend struct detail::Tables;
};

using Colour = Value<struct ColourKind>;
using MapEntry = Value<struct MapEntryKind>;
using PixelPair = Value<struct PixelPairKind>;

// Each field: its name, kind of value, first bit and width.
#define HW_FIELDS(X)                                                                                   \
    /* Display control. */                                                                             \
    X(dispMode, DispCnt, 0, 3)                                                                         \
    X(dispForcedBlank, DispCnt, 7, 1)                                                                  \
    X(dispBg2, DispCnt, 10, 1)                                                                         \
    /* Background control; the display-area wrap acts on rotating and scaling backgrounds only, and */ \
    /* the size is in screen blocks: bit 0 two across, bit 1 two down. */                              \
    X(bgCharBlock, BgCnt, 2, 2)                                                                        \
    X(bg256Colours, BgCnt, 7, 1)                                                                       \
    X(bgScreenBlock, BgCnt, 8, 5)                                                                      \
    X(bgAffineWrap, BgCnt, 13, 1)                                                                      \
    X(bgSize, BgCnt, 14, 2)                                                                            \
    /* A background's scroll offset, in pixels. */                                                     \
    X(bgOffset, BgOffset, 0, 9)                                                                        \
    /* A palette entry: 15-bit colour, red in the low bits. */                                         \
    X(red, Colour, 0, 5)                                                                               \
    X(green, Colour, 5, 5)                                                                             \
    X(blue, Colour, 10, 5)                                                                             \
    /* A map entry: tile number, the flip bits, and for 16-colour tiles the palette bank. */           \
    X(mapTile, MapEntry, 0, 10)                                                                        \
    X(mapFlip, MapEntry, 10, 2)                                                                        \
    X(mapBank, MapEntry, 12, 4)                                                                        \
    /* Two pixels of a 256-colour tile, the left one in the low byte. */                               \
    X(leftPixel, PixelPair, 0, 8)                                                                      \
    X(rightPixel, PixelPair, 8, 8)

namespace detail {

template <typename V, unsigned AT, unsigned WIDTH>
constexpr bool inFieldTable() {
#define HW_LISTED(name, value, at, width) || (SAME<V, value> && AT == at && WIDTH == width)
    return false HW_FIELDS(HW_LISTED);
#undef HW_LISTED
}

}  // namespace detail

// Registers by their typed names: their address, access and kind of value are part of their
// type. Only the table below (memmap.h's list) makes them; their base is the bus, whose register
// reads and writes are found through it.
template <uint32_t ADDRESS, Access ACCESS, typename VALUE>
class Register;

namespace detail {

template <uint32_t ADDRESS, Access ACCESS, typename VALUE>
constexpr bool inMemoryMap();

// 16-bit access by address: the seam's own. Its friends are the handles below and the register
// access defined here, none of them a template of which another could be made.
class Bus {
    static uint16_t read16(uint32_t addr);
    static void write16(uint32_t addr, uint16_t value);
    static Word load(uint32_t addr) { return Word(read16(addr)); }

    template <uint32_t ADDRESS, Access ACCESS, typename VALUE>
    friend VALUE readRegister(const Register<ADDRESS, ACCESS, VALUE> &) {
        static_assert(inMemoryMap<ADDRESS, ACCESS, VALUE>(), "not a register of the memory map (memmap.h)");
        static_assert(ACCESS != Access::WRITE_ONLY, "read of a write-only register");
        return VALUE(load(ADDRESS));
    }
    template <uint32_t ADDRESS, Access ACCESS, typename VALUE, typename GIVEN>
    friend void writeRegister(const Register<ADDRESS, ACCESS, VALUE> &, GIVEN value) {
        static_assert(inMemoryMap<ADDRESS, ACCESS, VALUE>(), "not a register of the memory map (memmap.h)");
        static_assert(ACCESS != Access::READ_ONLY, "write to a read-only register");
        constexpr bool own = SAME<GIVEN, VALUE>;
        static_assert(own, "a register takes only its own kind of value, made from its fields (hw.h)");
        if constexpr (own) write16(ADDRESS, value.bits());
    }
    friend class hw::detail::PaletteEntry;
    friend class hw::MapCell;
    friend class hw::TileRow256;
};

#if !defined(TOLVANE_HOST_BOARD)
inline uint16_t Bus::read16(uint32_t addr) { return *reinterpret_cast<volatile uint16_t *>(addr); }
inline void Bus::write16(uint32_t addr, uint16_t value) { *reinterpret_cast<volatile uint16_t *>(addr) = value; }
#endif

}  // namespace detail

template <uint32_t ADDRESS, Access ACCESS, typename VALUE>
class Register : detail::Bus {
public:
    static constexpr uint32_t address = ADDRESS;
    static constexpr Access access = ACCESS;
    static_assert(IO.holds(ADDRESS) && ADDRESS % 2 == 0, "a 16-bit register of the I/O area");

private:
    constexpr Register() {}
    friend struct detail::Tables;
};

namespace detail {

// The memory map's registers and hw.h's fields: the only maker of either.
struct Tables {
#define HW_REGISTER(name, address, access, value) static constexpr Register<address, Access::access, value> name{};
    HW_REGISTERS(HW_REGISTER)
#undef HW_REGISTER
#define HW_FIELD(name, value, at, width) static constexpr Field<value, at, width> name{};
    HW_FIELDS(HW_FIELD)
#undef HW_FIELD
};

template <uint32_t ADDRESS, Access ACCESS, typename VALUE>
constexpr bool inMemoryMap() {
#define HW_MAPPED(name, address, access, value) \
    || (ADDRESS == address && ACCESS == Access::access && SAME<VALUE, value>)
    return false HW_REGISTERS(HW_MAPPED);
#undef HW_MAPPED
}

}  // namespace detail

#define HW_REGISTER(name, address, access, value) inline constexpr const auto &name = detail::Tables::name;
HW_REGISTERS(HW_REGISTER)
#undef HW_REGISTER
#define HW_FIELD(name, value, at, width) inline constexpr const auto &name = detail::Tables::name;
HW_FIELDS(HW_FIELD)
#undef HW_FIELD

// A read of a write-only register, a write to a read-only one, or a write of another register's
// kind of value, does not compile.
template <uint32_t ADDRESS, Access ACCESS, typename VALUE>
inline VALUE read(const Register<ADDRESS, ACCESS, VALUE> &reg) {
    return readRegister(reg);
}
template <uint32_t ADDRESS, Access ACCESS, typename VALUE, typename GIVEN>
inline void write(const Register<ADDRESS, ACCESS, VALUE> &reg, GIVEN value) {
    writeRegister(reg, value);
}

inline constexpr DispCnt DISP_FORCED_BLANK = dispForcedBlank(1), DISP_BG2_ON = dispBg2(1);
inline constexpr unsigned BG_SIZE_WIDE = 1, BG_SIZE_TALL = 2;
inline constexpr BgCnt BG_256_COLOURS = bg256Colours(1), BG_AFFINE_WRAP = bgAffineWrap(1);
inline constexpr BgCnt BG_MAP_32X64 = bgSize(BG_SIZE_TALL);
inline constexpr unsigned FLIP_ACROSS = 1, FLIP_DOWN = 2;
inline constexpr unsigned MAP_WIDTH = 32;

// A colour of three channels of 0 to 31.
[[gnu::always_inline]] constexpr Colour rgb15(unsigned r, unsigned g, unsigned b) { return red(r) | green(g) | blue(b); }

// Tiles: 8 rows of 8 pixels, a byte a pixel (256 colours) or half a byte (16 colours, left pixel
// in the low half). Background tiles lie in 4 character blocks, maps in 32 screen blocks.
inline constexpr unsigned TILE_BYTES_256 = 64, TILE_BYTES_16 = 32;
inline constexpr unsigned CHAR_BLOCKS = 4, SCREEN_BLOCKS = 32;
inline constexpr unsigned PALETTE_ENTRIES = 256;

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

namespace detail {

class PaletteEntry {
public:
    void operator=(Colour colour) const { Bus::write16(paletteEntry(index_), colour.bits()); }

private:
    explicit constexpr PaletteEntry(unsigned index) : index_(index) {}
    unsigned index_;
    friend struct hw::Palette;
};

}  // namespace detail

// The background palette: hw::palette[i] = hw::rgb15(r, g, b), for i of 0 to 255.
struct Palette {
    [[gnu::always_inline]] constexpr detail::PaletteEntry operator[](unsigned index) const {
        return detail::PaletteEntry(detail::cut(index, PALETTE_ENTRIES));
    }
};
inline constexpr Palette palette{};

// A cell of a background map in video RAM: hw::mapCell(block, cell) = entry, for the cell of the
// map that starts at a screen block (0 to 31; a map of up to four blocks, 4,096 cells); [n] is the
// cell n places after it (n below 4,096). Made so, a cell is always in video RAM.
class MapCell {
public:
    static constexpr unsigned CELLS = 4 * MAP_WIDTH * MAP_WIDTH;

    // The first cell of video RAM.
    constexpr MapCell() : at_(VRAM.base) {}
    [[gnu::always_inline]] constexpr MapCell operator[](unsigned n) const { return MapCell(at_ + 2 * detail::cut(n, CELLS)); }
    void operator=(MapEntry entry) const { detail::Bus::write16(at_, entry.bits()); }
    constexpr bool operator==(MapCell other) const { return at_ == other.at_; }
    constexpr bool operator!=(MapCell other) const { return at_ != other.at_; }
    // How many cells this one lies after `other`.
    constexpr int operator-(MapCell other) const { return static_cast<int>(at_ - other.at_) >> 1; }

private:
    explicit constexpr MapCell(uint32_t at) : at_(at) {}
    uint32_t at_;
    friend constexpr MapCell mapCell(unsigned block, unsigned cell);
};

[[gnu::always_inline]] constexpr MapCell mapCell(unsigned block, unsigned cell) {
    return MapCell(screenBlock(detail::cut(block, SCREEN_BLOCKS)) + 2 * detail::cut(cell, MapCell::CELLS));
}
// A map cell is named by its screen block and cell, never by an address.
template <typename T>
void mapCell(T *) {
    static_assert(detail::NEVER<T>, "no map cell by address: name it by its screen block and cell, hw::mapCell(block, cell)");
}

// A row of a 256-colour tile, tile 0 to 1,023 from a character block (0 to 3), and the rows after
// it (a tile's 8, then the next tile's), within background video RAM; written a pair of pixels
// (0 to 3) at a time.
class TileRow256 {
public:
    static constexpr unsigned BYTES = TILE_BYTES_256 / TILE_PIXELS, TILES = BG_VRAM.size / TILE_BYTES_256;
    static constexpr unsigned ROWS = TILES * TILE_PIXELS, PAIRS = BYTES / 2;

    [[gnu::always_inline]] constexpr TileRow256(unsigned charBlockNumber, unsigned tile)
        : row_(detail::cut(detail::cut(charBlockNumber, CHAR_BLOCKS) * (CHAR_BLOCK_BYTES / TILE_BYTES_256) +
                               detail::cut(tile, TILES),
                           TILES) *
               TILE_PIXELS) {}
    [[gnu::always_inline]] constexpr TileRow256 operator+(unsigned rows) const {
        return TileRow256(AtRow{}, detail::cut(row_ + rows, ROWS));
    }
    [[gnu::always_inline]] void set(unsigned pair, PixelPair pixels) const {
        detail::Bus::write16(BG_VRAM.base + row_ * BYTES + 2 * detail::cut(pair, PAIRS), pixels.bits());
    }

private:
    struct AtRow {};
    constexpr TileRow256(AtRow, unsigned row) : row_(row) {}
    unsigned row_;
};

}  // namespace hw
