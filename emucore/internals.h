// What the driver needs of the emulator core beyond its public interface: the processor's state,
// the I/O registers as last written, and read watchpoints. internals.cpp is the one file that
// includes the core's internal headers.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct mCore;

namespace internals {

// The address of the next instruction to run.
uint32_t pc(const mCore *core);
bool thumb(const mCore *core);
uint32_t cpsr(const mCore *core);
uint32_t reg(const mCore *core, int n);
// IRQ mode's stack pointer, banked or current.
uint32_t irqSp(const mCore *core);
// Supervisor mode, flags set, IRQ and FIQ masked; garbage in every other register of every mode.
void scrambleProcessor(mCore *core, const std::function<uint32_t()> &garbage);
// An I/O register as the program last wrote it, write-only ones too.
uint16_t ioWritten(const mCore *core, uint32_t address);

// Notes each read of the 16 bits at an address, through the core's debugger.
class ReadWatch {
public:
    ReadWatch(mCore *core, uint32_t address);
    ~ReadWatch();
    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;

    // The value the latest read loaded, if there was one since the last call.
    std::optional<uint32_t> take();

private:
    struct Debugger;
    std::unique_ptr<Debugger> debugger_;
};

}  // namespace internals
