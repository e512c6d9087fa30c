// The cartridge image and its ELF file, read as bytes: header, complement, memory layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emu.h"

namespace {

std::vector<uint8_t> readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t word(const std::vector<uint8_t> &b, size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | uint32_t(b.at(at + 3)) << 24;
}

// The published rule: add bytes 0xA0-0xBC, add 0x19, negate, keep the low 8 bits.
uint8_t complementOf(const std::vector<uint8_t> &header) {
    unsigned sum = 0;
    for (size_t i = 0xA0; i <= 0xBC; i++) sum += header.at(i);
    return static_cast<uint8_t>(-(sum + 0x19));
}

std::string elfPath() {
    std::string gba = Cartridge::defaultImage();
    return gba.substr(0, gba.size() - 4) + ".elf";
}

}  // namespace

TEST(CartridgeHeader, PublishedLayout) {
    std::vector<uint8_t> rom = readFile(Cartridge::defaultImage());
    ASSERT_GE(rom.size(), 0xE0u);
    EXPECT_EQ(word(rom, 0x00), 0xEA00002Eu) << "branch to 0xC0";
    EXPECT_EQ(word(rom, 0xC0), 0xEA000006u) << "branch to 0xE0";

    std::vector<uint8_t> fields(0xE0 - 0xA0, 0);  // 0xA0 up to start_vector
    fields[0xB0 - 0xA0] = '0';
    fields[0xB1 - 0xA0] = '1';
    fields[0xB2 - 0xA0] = 0x96;
    fields[0xBD - 0xA0] = 0xF0;
    fields[0xC0 - 0xA0] = 0x06;
    fields[0xC3 - 0xA0] = 0xEA;
    EXPECT_EQ(std::vector<uint8_t>(rom.begin() + 0xA0, rom.begin() + 0xE0), fields);
    EXPECT_EQ(complementOf(rom), rom[0xBD]);
}

TEST(CartridgeHeader, ComplementFollowsTheFields) {
    const std::string dir = HEADER_VARIANT_DIR;
    if (dir.empty()) GTEST_SKIP() << "arm-none-eabi-as not found";
    struct Variant {
        const char *name;
        size_t offset;
        std::string field;
        uint8_t complement;
    };
    const Variant variants[] = {
        {"plain", 0xB0, "01", 0xF0},
        {"version1", 0xBC, "\x01", 0xEF},
        {"maker02", 0xB0, "02", 0xEF},
        {"title", 0xA0, std::string("TOLVANE\0\0\0\0\0", 12), 0xD7},
        {"code", 0xAC, "ATVE", 0xC0},
    };
    for (const Variant &v : variants) {
        SCOPED_TRACE(v.name);
        std::vector<uint8_t> header = readFile(dir + "/header-" + v.name + ".bin");
        ASSERT_GE(header.size(), 0xE0u);
        EXPECT_EQ(std::string(header.begin() + v.offset, header.begin() + v.offset + v.field.size()), v.field);
        EXPECT_EQ(header[0xBD], complementOf(header));
        EXPECT_EQ(header[0xBD], v.complement);
    }
}

TEST(CartridgeLayout, RegionsAndLinkerSymbols) {
    std::vector<uint8_t> rom = readFile(Cartridge::defaultImage());
    ElfFile elf(elfPath());
    auto sym = [&](const char *name) {
        auto value = elf.symbol(name);
        if (!value) throw std::runtime_error(std::string("no symbol ") + name);
        return *value;
    };

    EXPECT_EQ(elf.entry(), sym("start_vector"));
    EXPECT_EQ(sym("start_vector"), Cartridge::ROM_START + 0xE0);
    EXPECT_EQ(sym("_start"), Cartridge::ROM_START);
    EXPECT_EQ(sym("rom_header"), Cartridge::ROM_START);
    EXPECT_EQ(sym("rom_header_end"), Cartridge::ROM_START + 0xC0);
    EXPECT_EQ(sym("__sp_usr"), 0x03007F00u);
    EXPECT_EQ(sym("__sp_irq"), 0x03007FA0u);

    // Initialised data: the four tables first, the constructor list (one entry) and the empty
    // destructor list last; its ROM copy ends the image.
    const uint32_t dataStart = sym("__ram_data_start"), dataEnd = sym("__ram_data_end");
    EXPECT_EQ(dataStart, 0x02000000u);
    EXPECT_EQ(sym("bible"), dataStart);
    EXPECT_EQ(sym("book_no"), dataStart + 66 * 4);
    EXPECT_EQ(sym("bible_guess"), dataStart + 2 * 66 * 4);
    EXPECT_EQ(sym("bible_hint"), dataStart + 3 * 66 * 4);
    EXPECT_EQ(sym("__CTOR_END__") - sym("__CTOR_LIST__"), 4u);
    EXPECT_EQ(sym("__DTOR_LIST__"), sym("__CTOR_END__"));
    EXPECT_EQ(sym("__DTOR_END__"), sym("__CTOR_END__"));
    EXPECT_EQ(dataEnd, sym("__DTOR_END__"));
    EXPECT_EQ((dataEnd - dataStart) % 4, 0u);
    EXPECT_EQ(sym("__rom_data_start") % 4, 0u);
    EXPECT_EQ(sym("__rom_data_start") - Cartridge::ROM_START + (dataEnd - dataStart), rom.size());

    // Uninitialised data right after it, then the heap.
    EXPECT_EQ(sym("__bss_start"), dataEnd);
    EXPECT_EQ(sym("end"), sym("__bss_end"));
    EXPECT_EQ(sym("_end"), sym("__bss_end"));
    for (const char *name : {"td", "ptd", "score", "current_bk_no", "loop"}) {
        EXPECT_GE(sym(name), sym("__bss_start")) << name;
        EXPECT_LT(sym(name), sym("__bss_end")) << name;
    }
}

// A loader that copies each segment to its load address (as mGBA's does) gets the image's bytes.
TEST(CartridgeLayout, ElfSegmentsLoadAsTheImage) {
    std::vector<uint8_t> rom = readFile(Cartridge::defaultImage());
    ASSERT_GE(rom.size(), 160u);
    // The one place where they may differ: make rom LOGO=FILE writes the logo there.
    std::fill(rom.begin() + 4, rom.begin() + 160, 0);
    ElfFile elf(elfPath());
    size_t loaded = 0;
    uint32_t end = Cartridge::ROM_START;
    for (const ElfFile::Segment &seg : elf.segments()) {
        if (seg.type != ElfFile::PT_LOAD || seg.filesz == 0) continue;
        // objcopy fills a gap between segments with bytes that no loader writes.
        EXPECT_EQ(seg.paddr, end) << "a gap of " << int64_t{seg.paddr} - end << " bytes before the segment at "
                                  << std::hex << seg.paddr;
        end = seg.paddr + seg.filesz;
        ASSERT_GE(seg.paddr, Cartridge::ROM_START);
        ASSERT_LE(seg.paddr - Cartridge::ROM_START + seg.filesz, rom.size());
        ASSERT_LE(seg.offset + seg.filesz, elf.bytes().size());
        EXPECT_TRUE(std::equal(elf.bytes().begin() + seg.offset, elf.bytes().begin() + seg.offset + seg.filesz,
                               rom.begin() + (seg.paddr - Cartridge::ROM_START)))
            << "segment at " << std::hex << seg.paddr;
        loaded += seg.filesz;
    }
    EXPECT_EQ(loaded, rom.size());
}

namespace {

// The files a build product is made from: the sources in `dirs`, and the project's headers they
// include, directly or through another header.
std::vector<std::filesystem::path> sourcesOf(const std::vector<const char *> &dirs) {
    namespace fs = std::filesystem;
    const fs::path root = TOLVANE_SOURCE_DIR;
    std::vector<fs::path> files, pending;
    for (const char *dir : dirs) {
        for (const fs::directory_entry &file : fs::directory_iterator(root / dir)) {
            const std::string ext = file.path().extension();
            if (ext == ".cpp" || ext == ".c" || ext == ".s" || ext == ".in") pending.push_back(file.path());
        }
    }
    while (!pending.empty()) {
        const fs::path file = pending.back();
        pending.pop_back();
        if (std::find(files.begin(), files.end(), file) != files.end()) continue;
        files.push_back(file);
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            const size_t open = line.find("#include \""), close = line.rfind('"');
            if (open != 0 || close <= 10) continue;
            const std::string name = line.substr(10, close - 10);
            for (const fs::path &at : {file.parent_path() / name, root / "include" / name, root / "hw" / name}) {
                if (fs::exists(at)) {
                    pending.push_back(at);
                    break;
                }
            }
        }
    }
    return files;
}

}  // namespace

// The image is held to the ELF file by its bytes (ElfSegmentsLoadAsTheImage): a build that makes
// the same bytes leaves it as it was.
TEST(CartridgeImage, NotOlderThanItsSources) {
    namespace fs = std::filesystem;
    const fs::path gba = Cartridge::defaultImage();
    const struct {
        fs::path built;
        std::vector<const char *> dirs;
    } cases[] = {
        {gba.parent_path() / "main.o", {"game"}},
        {elfPath(), {"game", "console", "startup"}},
    };
    for (const auto &c : cases) {
        const std::vector<fs::path> sources = sourcesOf(c.dirs);
        EXPECT_TRUE(std::any_of(sources.begin(), sources.end(),
                                [](const fs::path &file) { return file.filename() == "hw.h"; }))
            << "the headers the sources include are not found";
        for (const fs::path &file : sources) {
            EXPECT_GE(fs::last_write_time(c.built), fs::last_write_time(file))
                << c.built << " is older than " << file << ": make rom links stale code";
        }
    }
}
