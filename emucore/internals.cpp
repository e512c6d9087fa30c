// The emulator core's internals: its processor, its I/O registers and its debugger.
#include "internals.h"

// The options the library was built with come first, so that its structures are laid out as in
// the library itself (its debugger's members among them).
#include <mgba/flags.h>

#include <mgba-util/vfs.h>
#include <mgba/core/core.h>
#include <mgba/debugger/debugger.h>
#include <mgba/internal/arm/arm.h>
#include <mgba/internal/gba/gba.h>
#include <mgba/internal/gba/input.h>

#include <stdexcept>

#include "keypad.h"
#include "memmap.h"

// mGBA's key bits are the keypad:: bits: bit n held = GBA_KEY n.
static_assert(keypad::A == 1 << GBA_KEY_A && keypad::SELECT == 1 << GBA_KEY_SELECT && keypad::RIGHT == 1 << GBA_KEY_RIGHT &&
                  keypad::DOWN == 1 << GBA_KEY_DOWN && keypad::R == 1 << GBA_KEY_R && keypad::L == 1 << GBA_KEY_L,
              "key layout");

namespace internals {
namespace {

ARMCore *cpuOf(const mCore *core) { return static_cast<ARMCore *>(core->cpu); }

}  // namespace

uint32_t pc(const mCore *core) {
    const ARMCore *cpu = cpuOf(core);
    // The core's r15 runs one instruction ahead of the next one to execute.
    return static_cast<uint32_t>(cpu->gprs[ARM_PC]) - (cpu->executionMode == MODE_THUMB ? 2 : 4);
}

bool thumb(const mCore *core) { return cpuOf(core)->executionMode == MODE_THUMB; }

uint32_t cpsr(const mCore *core) { return static_cast<uint32_t>(cpuOf(core)->cpsr.packed); }

uint32_t reg(const mCore *core, int n) { return static_cast<uint32_t>(cpuOf(core)->gprs[n]); }

uint32_t irqSp(const mCore *core) {
    const ARMCore *cpu = cpuOf(core);
    if (cpu->privilegeMode == MODE_IRQ) return static_cast<uint32_t>(cpu->gprs[ARM_SP]);
    return static_cast<uint32_t>(cpu->bankedRegisters[BANK_IRQ][0]);
}

void scrambleProcessor(mCore *core, const std::function<uint32_t()> &garbage) {
    ARMCore *cpu = cpuOf(core);
    ARMSetPrivilegeMode(cpu, MODE_SUPERVISOR);
    cpu->cpsr.packed = static_cast<int32_t>(0xF0000000u | 0xC0u | MODE_SUPERVISOR);  // flags set, IRQ/FIQ masked
    cpu->spsr.packed = static_cast<int32_t>(garbage());
    for (auto &bank : cpu->bankedRegisters)
        for (int32_t &r : bank) r = static_cast<int32_t>(garbage());
    for (int32_t &r : cpu->bankedSPSRs) r = static_cast<int32_t>(garbage());
    for (int r = 0; r < ARM_PC; r++) cpu->gprs[r] = static_cast<int32_t>(garbage());
}

uint16_t ioWritten(const mCore *core, uint32_t address) {
    return static_cast<const GBA *>(core->board)->memory.io[(address - hw::IO.base) >> 1];
}

// The debugger's own record first, so that the core's callback finds the rest of it.
struct ReadWatch::Debugger {
    mDebugger d{};
    mCore *core = nullptr;
    ssize_t id = -1;
    bool read = false;
    uint32_t value = 0;
};

ReadWatch::ReadWatch(mCore *core, uint32_t address) : debugger_(new Debugger) {
    Debugger &w = *debugger_;
    w.core = core;
    w.d.type = DEBUGGER_CUSTOM;
    w.d.entered = [](mDebugger *d, mDebuggerEntryReason reason, mDebuggerEntryInfo *info) {
        if (reason != DEBUGGER_ENTER_WATCHPOINT) return;
        Debugger *w = reinterpret_cast<Debugger *>(d);
        w->read = true;
        w->value = info->type.wp.oldValue;
    };
    // Attaching looks for symbols beside the image unless the core has a table, which this driver
    // does not need: an empty one.
    if (!core->symbolTable) {
        VFile *none = VFileMemChunk(nullptr, 0);
        core->loadSymbols(core, none);
        none->close(none);
    }
    mDebuggerAttach(&w.d, core);
    mWatchpoint point{};
    point.address = address;
    point.segment = -1;
    point.type = WATCHPOINT_READ;
    w.id = w.d.platform->setWatchpoint(w.d.platform, &point);
    if (w.id < 0) throw std::runtime_error("mGBA: cannot set a read watchpoint");
}

ReadWatch::~ReadWatch() {
    debugger_->d.platform->clearBreakpoint(debugger_->d.platform, debugger_->id);
    debugger_->core->detachDebugger(debugger_->core);
}

std::optional<uint32_t> ReadWatch::take() {
    if (!debugger_->read) return std::nullopt;
    debugger_->read = false;
    return debugger_->value;
}

}  // namespace internals
