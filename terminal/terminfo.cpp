// Reads the compiled terminfo format far enough to find one string capability.
#include "terminfo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <optional>
#include <string>
#include <vector>

namespace term {
namespace {

constexpr int CURSOR_ADDRESS = 10;  // "cup": its place among the string capabilities
constexpr int MAGIC_16BIT = 0432, MAGIC_32BIT = 01036;

std::vector<std::string> searchPath() {
    const char *systemDirs[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    std::vector<std::string> dirs;
    if (const char *dir = getenv("TERMINFO"); dir != nullptr && *dir != 0) dirs.push_back(dir);
    if (const char *home = getenv("HOME"); home != nullptr && *home != 0) dirs.push_back(std::string(home) + "/.terminfo");
    // Each empty name in the list stands for the system's directories.
    if (const char *list = getenv("TERMINFO_DIRS"); list != nullptr && *list != 0) {
        std::string names = list;
        for (std::size_t at = 0;;) {
            std::size_t colon = names.find(':', at);
            std::string dir = names.substr(at, colon - at);
            if (dir.empty()) dirs.insert(dirs.end(), std::begin(systemDirs), std::end(systemDirs));
            else dirs.push_back(dir);
            if (colon == std::string::npos) break;
            at = colon + 1;
        }
    }
    dirs.insert(dirs.end(), std::begin(systemDirs), std::end(systemDirs));
    return dirs;
}

std::optional<std::string> readEntry(const std::string &path) {
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    std::string data(65536, '\0');
    std::size_t got = fread(&data[0], 1, data.size(), file);
    fclose(file);
    data.resize(got);
    return data;
}

int number16(const std::string &data, std::size_t at) {
    return static_cast<int16_t>(static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8);
}

// Whether the entry has string capability `index`; nothing when it is not an entry.
std::optional<bool> hasString(const std::string &data, int index) {
    if (data.size() < 12) return std::nullopt;
    int magic = number16(data, 0);
    if (magic != MAGIC_16BIT && magic != MAGIC_32BIT) return std::nullopt;
    int names = number16(data, 2), booleans = number16(data, 4), numbers = number16(data, 6),
        strings = number16(data, 8);
    if (names < 0 || booleans < 0 || numbers < 0 || strings < 0) return std::nullopt;
    std::size_t at = 12 + names + booleans;
    at += at % 2;  // the numbers start at an even offset
    at += numbers * (magic == MAGIC_32BIT ? 4 : 2);
    if (at + 2 * strings > data.size()) return std::nullopt;
    if (index >= strings) return false;
    return number16(data, at + 2 * index) >= 0;  // -1 absent, -2 cancelled
}

}  // namespace

CursorAddressing cursorAddressing(const char *name) {
    if (*name == 0 || strchr(name, '/') != nullptr) return CursorAddressing::NO_ENTRY;
    char letter[2] = {name[0], 0}, hex[3];
    snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
    for (const std::string &dir : searchPath()) {
        for (const char *sub : {static_cast<const char *>(letter), static_cast<const char *>(hex)}) {
            std::optional<std::string> data = readEntry(dir + "/" + sub + "/" + name);
            if (!data) continue;
            if (std::optional<bool> has = hasString(*data, CURSOR_ADDRESS))
                return *has ? CursorAddressing::YES : CursorAddressing::NO;
        }
    }
    return CursorAddressing::NO_ENTRY;
}

}  // namespace term
