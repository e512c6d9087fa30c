// A cartridge image running headless in the mGBA emulator core, for tests and tools.
//
//   Cartridge cart;                 this build's image (TOLVANE_ROM) and the .elf beside it
//   Cartridge cart(gba, elf);       another image; elf may be "" for the .elf beside gba
//   cart.boot(); / cart.boot(seed); power on (seed: RAM, video RAM and registers garbage first),
//                                   then run until the game polls the keypad
//   cart.press(keypad::START);        hold for 3 frames, release, run until the game polls again
//   cart.screen()                   the 30 x 20 text shown (display/screen.h)
//   cart.global("score")            a 32-bit game global, found by its ELF symbol
//   cart.romEnd()                   the address just past the image in cartridge ROM
//
// Lower level:
//   powerOn()                       reset; stops at the cartridge's first instruction, ROM_START
//   scramble(seed)                  garbage into work RAM, video RAM, palette, display registers,
//                                   the registers of every mode; Supervisor mode, IRQ and FIQ masked
//   runFrames(n), setKeys(mask), hold(mask, frames), release()
//   waitIdle()                      runs frames until work RAM, the map and the offset have stayed
//                                   unchanged for 3; returns how many; throws std::runtime_error
//                                   (with the screen) if that takes 600
//   step(), stepTo(symbol or address): true once the next instruction is there
//   watchReads(addr), watchedRead() each step notes a read of those 16 bits (the core's debugger)
//   pc()                            address of the next instruction; thumb(), cpsr(), reg(n), irqSp()
//   cycles()                        core cycles since power-on; FRAME_CYCLES per frame
//   read8/16/32(addr), readString(addr), vofs() (BG2VOFS as the core stored it; write-only on the
//                                   console); write32(addr, v) also patches the ROM in the core;
//                                   store16(addr, v) as the processor stores (registers act on it)
//   peek16(addr)                    memory as the display sees it: I/O registers as last written
//   symbol(name)                    address from the ELF; throws if there is none; elf()
//   pixels()                        the last rendered frame, WIDTH x HEIGHT, row by row; red in the
//                                   low byte, then green, blue; the top byte is not colour
//   errors()                        the first 1000 errors the core logged (bad memory accesses and
//                                   the like) while this was the newest cartridge
//
// Key masks are keypad.h's (keypad::A ...), 1 = held. The core's internal headers are read by
// internals.cpp alone.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "elf.h"
#include "hw.h"
#include "keypad.h"
#include "screen.h"
#include "timing.h"

struct mCore;
namespace internals {
class ReadWatch;
}

class Cartridge {
public:
    static constexpr uint32_t ROM_START = hw::ROM.base;
    static constexpr uint32_t FRAME_CYCLES = hw::FRAME_CYCLES;
    static constexpr int WIDTH = hw::LCD_WIDTH, HEIGHT = hw::LCD_HEIGHT;
    static constexpr int HOLD_FRAMES = 3, IDLE_FRAMES = 3, IDLE_LIMIT = 600;

    Cartridge();
    explicit Cartridge(const std::string &gbaPath, const std::string &elfPath = "");
    ~Cartridge();
    Cartridge(const Cartridge &) = delete;
    Cartridge &operator=(const Cartridge &) = delete;

    static std::string defaultImage();
    // The address just past the image's last byte in cartridge ROM.
    uint32_t romEnd() const { return ROM_START + romSize_; }

    void boot();
    void boot(uint32_t seed);
    void press(uint16_t keys, int frames = HOLD_FRAMES);

    void powerOn();
    void scramble(uint32_t seed);
    void runFrames(int frames);
    void setKeys(uint16_t keys);
    void hold(uint16_t keys, int frames);
    void release() { setKeys(0); }
    int waitIdle(int stableFrames = IDLE_FRAMES, int limit = IDLE_LIMIT);

    void step();
    // From now on each step() notes a read of the 16 bits at `address` (one address at a time);
    // watchedRead() then gives what the last such read loaded, once.
    void watchReads(uint32_t address);
    std::optional<uint32_t> watchedRead();
    bool stepTo(uint32_t address, long maxSteps = 10000000);
    bool stepTo(const std::string &symbolName, long maxSteps = 10000000);

    uint32_t pc() const;
    bool thumb() const;
    uint32_t cpsr() const;
    uint32_t reg(int n) const;
    uint32_t irqSp() const;
    uint64_t cycles() const;

    uint8_t read8(uint32_t addr) const;
    uint16_t read16(uint32_t addr) const;
    uint32_t read32(uint32_t addr) const;
    void write32(uint32_t addr, uint32_t value);
    void store16(uint32_t addr, uint16_t value);
    uint16_t peek16(uint32_t addr) const;
    std::string readString(uint32_t addr, size_t max = 256) const;
    uint16_t vofs() const;
    Screen screen() const;

    uint32_t symbol(const std::string &name) const;
    int32_t global(const std::string &name) const { return static_cast<int32_t>(read32(symbol(name))); }
    const ElfFile &elf() const { return elf_; }

    const uint32_t *pixels() const { return video_.data(); }
    const std::vector<std::string> &errors() const { return errors_; }

private:
    void snapshot(std::vector<uint8_t> &out) const;

    mCore *core_ = nullptr;
    ElfFile elf_;
    std::vector<uint32_t> video_;
    std::vector<std::string> errors_;
    uint32_t romSize_ = 0;
    std::unique_ptr<internals::ReadWatch> watch_;
};
