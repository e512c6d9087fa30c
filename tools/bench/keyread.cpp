// Instruction-level probes for the bench: key reads found by decoding, cycles by routine.
#include "keyread.h"

#include <algorithm>
#include <cstdio>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

constexpr uint32_t KEYINPUT = hw::KEYINPUT.address;
std::string demangle(const char *name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? plain.get() : name;
}

bool conditionPasses(uint32_t cond, uint32_t cpsr) {
    const bool n = cpsr >> 31 & 1, z = cpsr >> 30 & 1, c = cpsr >> 29 & 1, v = cpsr >> 28 & 1;
    switch (cond) {
    case 0x0: return z;
    case 0x1: return !z;
    case 0x2: return c;
    case 0x3: return !c;
    case 0x4: return n;
    case 0x5: return !n;
    case 0x6: return v;
    case 0x7: return !v;
    case 0x8: return c && !z;
    case 0x9: return !c || z;
    case 0xA: return n == v;
    case 0xB: return n != v;
    case 0xC: return !z && n == v;
    case 0xD: return z || n != v;
    case 0xE: return true;
    default: return false;
    }
}

bool coversKeyinput(uint32_t address, uint32_t size) { return address <= KEYINPUT + 1 && KEYINPUT < address + size; }

}  // namespace

Routines::Routines(const ElfFile &elf) {
    for (const ElfFile::Symbol &symbol : elf.symbols()) {
        if (symbol.type != ElfFile::STT_FUNC || symbol.size == 0) continue;
        const uint32_t start = symbol.value & ~1u;  // bit 0 marks Thumb code
        ranges_.push_back({start, start + symbol.size, demangle(symbol.name.c_str())});
    }
    std::sort(ranges_.begin(), ranges_.end(), [](const Range &x, const Range &y) { return x.start < y.start; });
    startUp_ = elf.symbol("start_vector").value_or(0);
}

std::string Routines::at(uint32_t address) const {
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), address,
                               [](uint32_t a, const Range &r) { return a < r.start; });
    if (it != ranges_.begin() && address < std::prev(it)->end) return std::prev(it)->name;
    const bool startUp = startUp_ && address >= startUp_ && (ranges_.empty() || address < ranges_.front().start);
    return startUp ? "(start-up)" : "(outside the functions)";
}

std::string Profile::top(int count) const {
    uint64_t total = 0;
    for (const auto &entry : cycles_) total += entry.second;
    std::vector<std::pair<std::string, uint64_t>> sorted(cycles_.begin(), cycles_.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto &x, const auto &y) { return x.second > y.second; });
    std::string out;
    char line[160];
    for (int i = 0; i < count && i < int(sorted.size()); i++) {
        std::snprintf(line, sizeof line, "      %-52s %9llu  %5.1f%%\n", sorted[i].first.c_str(),
                      static_cast<unsigned long long>(sorted[i].second),
                      total ? 100.0 * double(sorted[i].second) / double(total) : 0.0);
        out += line;
    }
    return out;
}

// Whether the next instruction loads from the key input register, and into which register.
Probe::Load Probe::decode() const {
    const uint32_t pc = cart_.pc();
    if (cart_.thumb()) {
        const uint16_t op = cart_.read16(pc);
        const int rd = op & 7, rb = op >> 3 & 7, ro = op >> 6 & 7, imm = op >> 6 & 31;
        const uint32_t base = cart_.reg(rb);
        switch (op & 0xFE00) {
        case 0x5800: return {coversKeyinput(base + cart_.reg(ro), 4), rd};  // ldr [rb, ro]
        case 0x5A00:                                                       // ldrh
        case 0x5E00: return {coversKeyinput(base + cart_.reg(ro), 2), rd};  // ldrsh
        case 0x5C00:                                                       // ldrb
        case 0x5600: return {coversKeyinput(base + cart_.reg(ro), 1), rd};  // ldrsb
        }
        switch (op & 0xF800) {
        case 0x6800: return {coversKeyinput(base + 4 * imm, 4), rd};  // ldr [rb, #imm]
        case 0x7800: return {coversKeyinput(base + imm, 1), rd};      // ldrb
        case 0x8800: return {coversKeyinput(base + 2 * imm, 2), rd};  // ldrh
        }
        return {};
    }
    const uint32_t op = cart_.read32(pc);
    if (!conditionPasses(op >> 28, cart_.cpsr())) return {};
    const bool pre = op >> 24 & 1, up = op >> 23 & 1, load = op >> 20 & 1;
    const int rn = op >> 16 & 15, rd = op >> 12 & 15;
    if (!load) return {};
    const uint32_t base = rn == 15 ? pc + 8 : cart_.reg(rn);
    auto address = [&](uint32_t offset) { return pre ? (up ? base + offset : base - offset) : base; };
    if ((op & 0x0E000090) == 0x00000090 && (op & 0x60) != 0) {  // ldrh, ldrsh, ldrsb
        const uint32_t offset = op >> 22 & 1 ? (op >> 4 & 0xF0) | (op & 0xF) : cart_.reg(op & 15);
        return {coversKeyinput(address(offset), (op & 0x60) == 0x40 ? 1 : 2), rd};
    }
    if ((op & 0x0C000000) == 0x04000000) {  // ldr, ldrb
        uint32_t offset = op & 0xFFF;
        if (op >> 25 & 1) offset = cart_.reg(op & 15) << (op >> 7 & 31);  // shifted register: lsl only
        return {coversKeyinput(address(offset), op >> 22 & 1 ? 1 : 4), rd};
    }
    return {};
}

void Probe::step() {
    const uint32_t pc = cart_.pc();
    const uint64_t before = cart_.cycles();
    cart_.step();
    if (profile_) profile_->add(routines_.at(pc), cart_.cycles() - before);
}

bool Probe::toKeyRead(long maxSteps) {
    for (long i = 0; i < maxSteps; i++) {
        if (decode().reads) return true;
        step();
    }
    return decode().reads;
}

uint16_t Probe::stepRead() {
    const Load load = decode();
    if (!load.reads) throw std::logic_error("stepRead: the next instruction does not read the keys");
    step();
    return static_cast<uint16_t>(cart_.reg(load.rd) & keypad::ALL_RELEASED);
}

uint64_t Probe::untilRead(uint16_t value, long maxReads) {
    for (long i = 0; i < maxReads; i++) {
        if (!toKeyRead()) break;
        const uint64_t at = cart_.cycles();
        if (stepRead() == value) return at;
    }
    char text[80];
    std::snprintf(text, sizeof text, "the game never read the keys as 0x%03X", value);
    throw std::runtime_error(text);
}
