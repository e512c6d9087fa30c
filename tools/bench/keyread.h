// Instruction-level probes of the cartridge in the emulator core: reads of the key input
// register found by the core's read watchpoint, and cycles counted per routine.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "emu.h"

// The functions of the ELF file, for naming the routine that holds an address.
class Routines {
public:
    explicit Routines(const ElfFile &elf);
    std::string nameOf(uint32_t address) const;

private:
    struct Range {
        uint32_t start, end;
        std::string name;
    };
    std::vector<Range> ranges_;  // sorted by start
    uint32_t startUp_ = 0;       // start_vector: the start-up runs from there up to the first function
};

// Cycles spent in each routine while the probe stepped.
class Profile {
public:
    void add(const std::string &routine, uint64_t cycles) { cycles_[routine] += cycles; }
    // The routines that took most, largest first, one line each with cycles and share.
    std::string top(int count) const;

private:
    std::map<std::string, uint64_t> cycles_;
};

class Probe {
public:
    Probe(Cartridge &cart, const Routines &routines);

    // A read of the key input register: the cycle count just before the instruction that read
    // it, and the key bits it read.
    struct Read {
        uint64_t at;
        uint16_t keys;
    };
    // Steps until an instruction reads the key input register, that instruction included.
    std::optional<Read> nextRead(long maxSteps = 20000000);
    // Key reads until one reads `keys`; returns the cycle count just before that read.
    uint64_t untilRead(uint16_t keys, long maxReads = 100000);

    // Cycles of every instruction stepped from now on, but the key reads, go to this profile
    // (nullptr: none).
    void record(Profile *profile) { profile_ = profile; }

private:
    Cartridge &cart_;
    const Routines &routines_;
    Profile *profile_ = nullptr;
};
