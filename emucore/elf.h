// Reads the symbol table and program headers of a 32-bit little-endian ELF file: the one ELF
// reader of the tests and the tools.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ElfFile {
public:
    struct Segment {
        uint32_t type, offset, vaddr, paddr, filesz, memsz, flags;
    };
    static constexpr uint32_t PT_LOAD = 1;
    struct Symbol {
        std::string name;
        uint32_t value, size;
        uint8_t type;  // STT_FUNC, STT_OBJECT, ...
    };
    static constexpr uint8_t STT_OBJECT = 1, STT_FUNC = 2;

    // Throws std::runtime_error when the file cannot be read or is not ELF32 little-endian.
    explicit ElfFile(const std::string &path);

    // Value of a named symbol (global or local; the first one of that name).
    std::optional<uint32_t> symbol(const std::string &name) const;
    // Every named symbol, in the order of the symbol table.
    const std::vector<Symbol> &symbols() const { return symbols_; }
    uint32_t entry() const { return entry_; }
    const std::vector<Segment> &segments() const { return segments_; }
    const std::vector<uint8_t> &bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    uint32_t entry_ = 0;
    std::vector<Segment> segments_;
    std::vector<Symbol> symbols_;
    std::map<std::string, uint32_t> byName_;
};
