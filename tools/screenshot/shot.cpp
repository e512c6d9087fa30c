// Key scripts for the screenshot tool, and frames written as scaled PNG files.
#include "shot.h"

#include <cctype>
#include <stdexcept>

#include "keypad.h"
#include "pngfile.h"

namespace shot {

namespace {

// count admits at most three digits, so a larger limit needs that test changed too.
constexpr int MAX_COUNT = 999;

// Keeps empty parts, so that callers can refuse them: "A,,B" gives "A", "" and "B", and an empty
// text gives one empty part.
std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// Works on its own copy of the name, so keys may be typed in either case. The cast to unsigned
// char is needed because toupper is undefined for negative values.
uint16_t keyMask(std::string name, const std::string &step) {
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto &key : keypad::NAMES)
        if (name == key.name) return key.bit;
    throw std::invalid_argument("unknown key \"" + name + "\" in \"" + step +
                                "\" (keys: A B L R START SELECT UP DOWN LEFT RIGHT)");
}

// The length is tested before std::stoi, which therefore cannot overflow. A malformed count
// becomes 0 and fails the range test along with a real 0; "007" passes as 7.
int count(const std::string &digits, const std::string &step) {
    bool ok = !digits.empty() && digits.size() <= 3;
    for (char c : digits) ok = ok && std::isdigit(static_cast<unsigned char>(c));
    int n = ok ? std::stoi(digits) : 0;
    if (n < 1 || n > MAX_COUNT)
        throw std::invalid_argument("bad count in \"" + step + "\" (1 to " + std::to_string(MAX_COUNT) + ")");
    return n;
}

}  // namespace

Shot parseShot(const std::string &arg) {
    size_t colon = arg.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("\"" + arg + "\" is not NAME:KEYS");
    Shot shot{arg.substr(0, colon), {}};
    // The name becomes a file name; without slashes or dots it stays directly in the output
    // folder.
    bool nameOk = !shot.name.empty();
    for (char c : shot.name) nameOk = nameOk && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
    if (!nameOk) throw std::invalid_argument("bad name in \"" + arg + "\" (letters, digits, _ and -)");

    std::string script = arg.substr(colon + 1);
    // Has to come before the split, which would turn an empty script into one empty step and have
    // it refused.
    if (script.empty()) return shot;
    for (const std::string &step : split(script, ',')) {
        if (step.empty()) throw std::invalid_argument("empty step in \"" + arg + "\"");
        size_t star = step.find('*');
        // The count covers the whole step: "A+B*3" is three presses of A and B together. In
        // "A*2*3" the text after the first star is "2*3", which count refuses.
        int times = star == std::string::npos ? 1 : count(step.substr(star + 1), step);
        uint16_t mask = 0;
        for (const std::string &key : split(step.substr(0, star), '+')) mask |= keyMask(key, step);
        shot.presses.insert(shot.presses.end(), times, mask);
    }
    return shot;
}

// Expects source rows without padding, red in a pixel's lowest byte, then green and blue; the top
// byte is dropped.
std::vector<uint8_t> toRgb(const uint32_t *pixels, int width, int height, int scale) {
    const size_t rowBytes = static_cast<size_t>(width) * scale * 3;
    std::vector<uint8_t> rgb(rowBytes * height * scale);
    for (int y = 0; y < height; y++) {
        // The first of the `scale` output rows for this source row: at width 240 and scale 2 a row
        // has 1440 bytes, so source row 3 starts at byte 8640.
        uint8_t *row = &rgb[rowBytes * y * scale];
        for (int x = 0; x < width; x++) {
            uint32_t p = pixels[y * width + x];
            for (int i = 0; i < scale; i++) {
                uint8_t *out = row + (static_cast<size_t>(x) * scale + i) * 3;
                out[0] = static_cast<uint8_t>(p);
                out[1] = static_cast<uint8_t>(p >> 8);
                out[2] = static_cast<uint8_t>(p >> 16);
            }
        }
        // The remaining rows are copies of the finished first one, so pixels are unpacked once per
        // source row; at scale 1 there are none.
        for (int i = 1; i < scale; i++) std::copy(row, row + rowBytes, row + rowBytes * i);
    }
    return rgb;
}

void writePng(const std::string &path, const std::vector<uint8_t> &rgb, int width, int height) {
    png::writeRgb(path, rgb, width, height);
}

}  // namespace shot
