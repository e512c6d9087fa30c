// The cartridge image headless in the mGBA emulator core.
#include "emu.h"

// The options the library was built with come first, so that its structures are laid out as in
// the library itself.
#include <mgba/flags.h>

#include <mgba-util/vfs.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba/core/timing.h>
#include <mgba/gba/interface.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>

#include "internals.h"

// The core draws straight into video_ through a cast pointer, so both pixel types must have the
// same size.
static_assert(sizeof(color_t) == sizeof(uint32_t), "mGBA built with 32-bit colour");

namespace {

// The newest cartridge collects the core's error messages; a runaway program logs without end.
std::vector<std::string> *logTarget;
constexpr size_t MAX_ERRORS = 1000;

// Keeps only fatal, error and game error messages, and drops them when no cartridge is collecting
// or its list is full. Text beyond 255 characters is cut off.
void logToList(mLogger *, int category, mLogLevel level, const char *format, va_list args) {
    if (!logTarget || logTarget->size() >= MAX_ERRORS || !(level & (mLOG_FATAL | mLOG_ERROR | mLOG_GAME_ERROR)))
        return;
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    logTarget->push_back(std::string(mLogCategoryName(category)) + ": " + text);
}

mLogger quietLogger = {logToList, nullptr};

// A nonzero state never becomes zero, but zero stays zero. From 1 the first result is 270369.
uint32_t xorshift(uint32_t &state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Only a ".gba" ending is replaced: "game.gba" gives "game.elf", while "game.bin" gives
// "game.bin.elf".
std::string elfBeside(const std::string &gbaPath) {
    std::string base = gbaPath;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".gba") == 0) base.resize(base.size() - 4);
    return base + ".elf";
}

}  // namespace

std::string Cartridge::defaultImage() { return TOLVANE_ROM_PATH; }

Cartridge::Cartridge() : Cartridge(defaultImage()) {}

// The ELF file is read before the core is created, so a bad one throws with no core to release.
// video_ gets its full size here and must not be resized later, because the core holds a pointer
// into it.
Cartridge::Cartridge(const std::string &gbaPath, const std::string &elfPath)
    : elf_(elfPath.empty() ? elfBeside(gbaPath) : elfPath), video_(WIDTH * HEIGHT) {
    mLogSetDefaultLogger(&quietLogger);
    core_ = mCoreCreate(mPLATFORM_GBA);
    if (!core_ || !core_->init(core_)) throw std::runtime_error("mGBA: cannot create a GBA core");
    mCoreInitConfig(core_, nullptr);
    core_->setVideoBuffer(core_, reinterpret_cast<color_t *>(video_.data()), WIDTH);
    VFile *vf = VFileOpen(gbaPath.c_str(), O_RDONLY);
    // A constructor that throws gets no destructor call, so this releases the file and the core
    // itself. It always throws, so the code after a call to it can rely on the check having
    // passed.
    auto fail = [&](const std::string &why) {
        if (vf) vf->close(vf);
        mCoreConfigDeinit(&core_->config);
        core_->deinit(core_);
        throw std::runtime_error(why);
    };
    if (!vf) fail("mGBA: cannot load the cartridge image " + gbaPath + " (run make rom)");
    romSize_ = static_cast<uint32_t>(vf->size(vf));
    // mGBA guesses from the first instructions whether an image is a multiboot program, and
    // would then run it from work RAM: say so rather than fail somewhere in the boot.
    if (GBAIsMB(vf)) fail("mGBA takes " + gbaPath + " for a multiboot program and would not run it from ROM");
    if (!core_->loadROM(core_, vf)) fail("mGBA: cannot load the cartridge image " + gbaPath + " (run make rom)");
    // Set before power-on so that errors during the boot are collected too. An older cartridge
    // stops collecting from here on.
    logTarget = &errors_;
    powerOn();
}

Cartridge::~Cartridge() {
    // The watch detaches its debugger through the core, so it must go before the core does; left
    // to member destruction, it would go afterwards.
    watch_.reset();
    // A newer cartridge may have taken over the log, and its target must stay.
    if (logTarget == &errors_) logTarget = nullptr;
    mCoreConfigDeinit(&core_->config);
    core_->deinit(core_);
}

void Cartridge::powerOn() {
    core_->reset(core_);
    // mGBA's built-in boot code runs a few instructions, then branches to the cartridge.
    if (!stepTo(ROM_START, 1000)) throw std::runtime_error("mGBA: boot did not reach the cartridge");
}

void Cartridge::scramble(uint32_t seed) {
    // The generator would give nothing but zeros from a zero seed, so seeds 0 and 1 produce the
    // same garbage.
    uint32_t state = seed ? seed : 1;
    for (const hw::Region &area : {hw::EWRAM, hw::IWRAM, hw::VRAM, hw::PALETTE}) {
        size_t size = 0;
        // This points at the core's own memory, so the loop below changes it in place.
        auto *bytes = static_cast<uint8_t *>(mCoreGetMemoryBlock(core_, area.base, &size));
        if (!bytes || size < area.size) throw std::runtime_error("mGBA: no memory block for scrambling");
        for (uint32_t i = 0; i < area.size; i++) bytes[i] = static_cast<uint8_t>(xorshift(state));
    }
    // These go over the bus rather than straight into memory, so that the display takes notice of
    // the new values.
    for (uint32_t reg : {hw::DISPCNT.address, hw::BG2CNT.address, hw::BG2VOFS.address})
        store16(reg, static_cast<uint16_t>(xorshift(state)));
    // The generator is captured by reference and carries on where the memory left off, so one seed
    // fixes the whole starting state.
    internals::scrambleProcessor(core_, [&state] { return xorshift(state); });
}

void Cartridge::boot() {
    powerOn();
    waitIdle();
}

// The scramble has to follow power-on, whose reset would otherwise replace the garbage in the
// processor's registers.
void Cartridge::boot(uint32_t seed) {
    powerOn();
    scramble(seed);
    waitIdle();
}

void Cartridge::runFrames(int frames) {
    for (int i = 0; i < frames; i++) core_->runFrame(core_);
}

void Cartridge::setKeys(uint16_t keys) { core_->setKeys(core_, keys); }

void Cartridge::hold(uint16_t keys, int frames) {
    setKeys(keys);
    runFrames(frames);
}

void Cartridge::press(uint16_t keys, int frames) {
    hold(keys, frames);
    release();
    waitIdle();
}

// Collects the state that waitIdle compares. Of video RAM only the map ring is taken, and the
// vertical offset is added as two bytes, low byte first, because it lies outside these memory
// blocks. Clearing keeps the capacity, so repeated calls can reuse the buffer.
void Cartridge::snapshot(std::vector<uint8_t> &out) const {
    out.clear();
    for (auto [start, size] : {std::pair{hw::EWRAM.base, hw::EWRAM.size}, std::pair{hw::IWRAM.base, hw::IWRAM.size},
                               std::pair{hw::MAP_RING, hw::MAP_RING_BYTES}}) {
        size_t blockSize = 0;
        auto *bytes = static_cast<const uint8_t *>(mCoreGetMemoryBlock(core_, start, &blockSize));
        out.insert(out.end(), bytes, bytes + size);
    }
    uint16_t offset = vofs();
    out.push_back(static_cast<uint8_t>(offset));
    out.push_back(static_cast<uint8_t>(offset >> 8));
}

// The returned count includes the quiet frames: if the last change falls in frame 5 and three
// stable frames are wanted, the answer is 8. A game that is already idle returns 3.
int Cartridge::waitIdle(int stableFrames, int limit) {
    std::vector<uint8_t> before, after;
    snapshot(before);
    int stable = 0;
    for (int frames = 1; frames <= limit; frames++) {
        core_->runFrame(core_);
        snapshot(after);
        // Each frame is compared with the one just before it, and a single difference restarts the
        // count.
        stable = after == before ? stable + 1 : 0;
        if (stable >= stableFrames) return frames;
        before.swap(after);
    }
    char where[64];
    std::snprintf(where, sizeof where, " frames (pc %08x)\n", pc());
    throw std::runtime_error("the game did not settle to polling the keypad within " + std::to_string(limit) +
                             where + screen().dump());
}

void Cartridge::step() { core_->step(core_); }

void Cartridge::watchReads(uint32_t address) {
    // The old watch must go first. Assigning over it would build the new one before destroying the
    // old, whose destructor would then detach the debugger just attached.
    watch_.reset();
    watch_ = std::make_unique<internals::ReadWatch>(core_, address);
}

std::optional<uint32_t> Cartridge::watchedRead() { return watch_ ? watch_->take() : std::nullopt; }

bool Cartridge::stepTo(uint32_t address, long maxSteps) {
    // The ELF value of a Thumb function has bit 0 set, while the program counter is even:
    // 0x08000101 becomes 0x08000100.
    address &= ~1u;
    for (long i = 0; i < maxSteps; i++) {
        // Testing before stepping means that a cartridge already at the address does not move.
        if (pc() == address) return true;
        step();
    }
    // The last step may have arrived, and the loop has not tested that yet.
    return pc() == address;
}

bool Cartridge::stepTo(const std::string &symbolName, long maxSteps) { return stepTo(symbol(symbolName), maxSteps); }

uint32_t Cartridge::pc() const { return internals::pc(core_); }

bool Cartridge::thumb() const { return internals::thumb(core_); }

uint32_t Cartridge::cpsr() const { return internals::cpsr(core_); }

uint32_t Cartridge::reg(int n) const { return internals::reg(core_, n); }

uint32_t Cartridge::irqSp() const { return internals::irqSp(core_); }

uint64_t Cartridge::cycles() const { return mTimingGlobalTime(core_->timing); }

uint8_t Cartridge::read8(uint32_t addr) const { return static_cast<uint8_t>(core_->rawRead8(core_, addr, -1)); }

uint16_t Cartridge::read16(uint32_t addr) const { return static_cast<uint16_t>(core_->rawRead16(core_, addr, -1)); }

uint32_t Cartridge::read32(uint32_t addr) const { return core_->rawRead32(core_, addr, -1); }

void Cartridge::write32(uint32_t addr, uint32_t value) { core_->rawWrite32(core_, addr, -1, value); }

void Cartridge::store16(uint32_t addr, uint16_t value) { core_->busWrite16(core_, addr, value); }

uint16_t Cartridge::peek16(uint32_t addr) const {
    // The offset registers cannot be read back by a program, so I/O addresses are answered from
    // the core's stored values.
    return hw::IO.holds(addr) ? internals::ioWritten(core_, addr) : read16(addr);
}

// Stops at a zero byte or after max characters, whichever comes first, so the text need not be
// terminated.
std::string Cartridge::readString(uint32_t addr, size_t max) const {
    std::string text;
    for (size_t i = 0; i < max; i++) {
        char c = static_cast<char>(read8(addr + static_cast<uint32_t>(i)));
        if (c == 0) break;
        text += c;
    }
    return text;
}

uint16_t Cartridge::vofs() const { return peek16(hw::BG2VOFS.address); }

Screen Cartridge::screen() const {
    // The map cells are plain video RAM and need only read16; the offset is a write-only register
    // and comes through vofs.
    return decodeScreen([this](uint32_t addr) { return read16(addr); }, vofs());
}

uint32_t Cartridge::symbol(const std::string &name) const {
    auto value = elf_.symbol(name);
    // Throwing here keeps global and stepTo from going on with an address that does not exist.
    if (!value) throw std::runtime_error("no symbol " + name + " in the ELF file");
    return *value;
}
