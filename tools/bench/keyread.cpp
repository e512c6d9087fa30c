// Instruction-level probes for the bench: key reads from the core's watchpoint, cycles by routine.
#include "keyread.h"

#include <algorithm>
#include <cstdio>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

std::string demangle(const char *name) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. A name that
    // is not a mangled C++ one fails with a nonzero status and is returned unchanged.
    std::unique_ptr<char, void (*)(void *)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? plain.get() : name;
}

}  // namespace

Routines::Routines(const ElfFile &elf) {
    for (const ElfFile::Symbol &symbol : elf.symbols()) {
        // A symbol without a size would make an empty range, which can hold no address.
        if (symbol.type != ElfFile::STT_FUNC || symbol.size == 0) continue;
        const uint32_t start = symbol.value & ~1u;  // bit 0 marks Thumb code
        ranges_.push_back({start, start + symbol.size, demangle(symbol.name.c_str())});
    }
    // nameOf searches by bisection and needs this order.
    std::sort(ranges_.begin(), ranges_.end(), [](const Range &x, const Range &y) { return x.start < y.start; });
    startUp_ = elf.symbol("start_vector").value_or(0);
}

std::string Routines::nameOf(uint32_t address) const {
    // Finds the first range starting beyond the address, so the one before it is the only
    // candidate. The end is exclusive: a function at 0x100 of size 0x20 holds 0x11E but not 0x120.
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
        // Shares are of all recorded cycles, not just of the lines printed, so they can add up to
        // less than 100%.
        std::snprintf(line, sizeof line, "      %-52s %9llu  %5.1f%%\n", sorted[i].first.c_str(),
                      static_cast<unsigned long long>(sorted[i].second),
                      total ? 100.0 * double(sorted[i].second) / double(total) : 0.0);
        out += line;
    }
    return out;
}

// Both arguments are kept by reference and must outlive the probe. The watch is set here, before
// the probe's first step.
Probe::Probe(Cartridge &cart, const Routines &routines) : cart_(cart), routines_(routines) {
    cart_.watchReads(hw::KEYINPUT.address);
}

std::optional<Probe::Read> Probe::nextRead(long maxSteps) {
    for (long i = 0; i < maxSteps; i++) {
        // Taken before the step, which changes both: the cycles belong to the routine the
        // instruction was fetched from, and a read is stamped with the count before it ran.
        const uint32_t pc = cart_.pc();
        const uint64_t before = cart_.cycles();
        cart_.step();
        if (auto value = cart_.watchedRead()) return Read{before, static_cast<uint16_t>(*value & keypad::ALL_RELEASED)};
        if (profile_) profile_->add(routines_.nameOf(pc), cart_.cycles() - before);
    }
    return std::nullopt;
}

// The match is exact, so one more key held makes a read not count. Each read gets nextRead's full
// step limit, and running out of steps or of reads ends in the exception.
uint64_t Probe::untilRead(uint16_t keys, long maxReads) {
    for (long i = 0; i < maxReads; i++) {
        const std::optional<Read> read = nextRead();
        if (!read) break;
        if (read->keys == keys) return read->at;
    }
    char text[80];
    std::snprintf(text, sizeof text, "the game never read the keys as 0x%03X", keys);
    throw std::runtime_error(text);
}
