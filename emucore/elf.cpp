// Reads the symbols and the program headers of the cartridge's ELF file.
#include "elf.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr uint32_t SHT_SYMTAB = 2;

// Holds references only, so the bytes and the path must outlive it. Each read checks its range
// first and throws when the file is too short.
struct Reader {
    const std::vector<uint8_t> &b;
    const std::string &path;

    void need(uint64_t offset, uint64_t size) const {
        if (offset + size > b.size()) throw std::runtime_error(path + ": truncated ELF file");
    }
    uint32_t u32(uint64_t at) const {
        need(at, 4);
        // The top byte is widened before its shift, since 0x80 or more would not fit a signed int.
        // Bytes 78 56 34 12 give 0x12345678.
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
    }
    uint8_t u8(uint64_t at) const {
        need(at, 1);
        return b[at];
    }
    uint16_t u16(uint64_t at) const {
        need(at, 2);
        return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
    }
};

}  // namespace

ElfFile::ElfFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    Reader r{bytes_, path};
    // An ELF32 header is 52 bytes long, which covers the direct indexing below.
    r.need(0, 52);
    if (bytes_[0] != 0x7F || bytes_[1] != 'E' || bytes_[2] != 'L' || bytes_[3] != 'F' || bytes_[4] != 1 ||
        bytes_[5] != 1)
        throw std::runtime_error(path + ": not a 32-bit little-endian ELF file");

    entry_ = r.u32(24);
    uint32_t phoff = r.u32(28), shoff = r.u32(32);
    uint16_t phentsize = r.u16(42), phnum = r.u16(44), shentsize = r.u16(46), shnum = r.u16(48);

    for (uint32_t i = 0; i < phnum; i++) {
        uint64_t p = phoff + uint64_t(i) * phentsize;
        segments_.push_back({r.u32(p), r.u32(p + 4), r.u32(p + 8), r.u32(p + 12), r.u32(p + 16), r.u32(p + 20),
                             r.u32(p + 24)});
    }

    for (uint32_t i = 0; i < shnum; i++) {
        uint64_t s = shoff + uint64_t(i) * shentsize;
        if (r.u32(s + 4) != SHT_SYMTAB) continue;
        uint32_t symOff = r.u32(s + 16), symSize = r.u32(s + 20), link = r.u32(s + 24), entSize = r.u32(s + 36);
        // The link field is the index of the section that holds this table's names.
        uint64_t str = shoff + uint64_t(link) * shentsize;
        uint32_t strOff = r.u32(str + 16), strSize = r.u32(str + 20);
        // Checking the whole string table once lets the name loop index the bytes directly.
        r.need(strOff, strSize);
        // The fields read below reach byte 12 of an entry, and a size of zero would never advance
        // the loop.
        if (entSize < 16) throw std::runtime_error(path + ": bad symbol table");
        for (uint32_t at = symOff; at + entSize <= symOff + symSize; at += entSize) {
            uint32_t nameAt = r.u32(at);
            if (nameAt == 0 || nameAt >= strSize) continue;
            std::string name;
            for (uint32_t c = strOff + nameAt; c < strOff + strSize && bytes_[c] != 0; c++) name += char(bytes_[c]);
            // The low four bits are the type, the high four the binding: 0x12 is a global
            // function.
            symbols_.push_back({name, r.u32(at + 4), r.u32(at + 8), static_cast<uint8_t>(r.u8(at + 12) & 0xF)});
            // emplace leaves an existing entry alone, so the first symbol of a name wins.
            byName_.emplace(name, r.u32(at + 4));
        }
    }
}

std::optional<uint32_t> ElfFile::symbol(const std::string &name) const {
    auto it = byName_.find(name);
    if (it == byName_.end()) return std::nullopt;
    return it->second;
}
