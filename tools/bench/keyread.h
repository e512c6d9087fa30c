// Instruction-level probes of the cartridge in the emulator core: reads of the key input
// register found by decoding the next instruction, and cycles counted per routine.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "emu.h"

// The functions of the ELF file, for naming the routine that holds an address.
class Routines {
public:
    explicit Routines(const ElfFile &elf);
    std::string at(uint32_t address) const;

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
    Probe(Cartridge &cart, const Routines &routines) : cart_(cart), routines_(routines) {}

    // Steps until the next instruction reads the key input register; false if none within maxSteps.
    bool toKeyRead(long maxSteps = 20000000);
    // Runs that instruction and returns the value it read (the key bits).
    uint16_t stepRead();
    // Runs key reads until one reads `value`; returns the cycle count just before that read.
    uint64_t untilRead(uint16_t value, long maxReads = 100000);

    // Cycles of every instruction stepped from now on go to this profile (nullptr: none).
    void record(Profile *profile) { profile_ = profile; }

private:
    struct Load {
        bool reads = false;
        int rd = 0;
    };
    Load decode() const;
    void step();

    Cartridge &cart_;
    const Routines &routines_;
    Profile *profile_ = nullptr;
};
