// The journal's bytes: a header, then one record a press. A press of one stage held for one read
// is a single little-endian word of its keys; any other stage is a word with its high bit set,
// followed by its reads as a base-128 number when they are not one.
#include "journal.h"

#include <cstring>

#include "keypad.h"

namespace board {
namespace journal {
namespace {

constexpr uint16_t STAGE = 0x8000, MORE = 0x4000, READS = 0x2000;
constexpr uint16_t KEYS = keypad::ALL_RELEASED;

void word(uint16_t w, std::vector<uint8_t> &out) {
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(w >> 8));
}

}  // namespace

void encode(const Press &press, std::vector<uint8_t> &out) {
    if (press.count == 1 && press.stages[0].reads == 1 && (press.stages[0].held & ~KEYS) == 0) {
        word(press.stages[0].held, out);
        return;
    }
    for (int s = 0; s < press.count; s++) {
        const Stage &stage = press.stages[s];
        const bool reads = stage.reads != 1;
        word(STAGE | (s + 1 < press.count ? MORE : 0) | (reads ? READS : 0) | (stage.held & KEYS), out);
        if (!reads) continue;
        unsigned n = static_cast<unsigned>(stage.reads);
        for (; n >= 0x80; n >>= 7) out.push_back(static_cast<uint8_t>(n | 0x80));
        out.push_back(static_cast<uint8_t>(n));
    }
}

Decoded decode(const uint8_t *bytes, size_t size) {
    Decoded d{Reading::NEW, {}, 0};
    const size_t header = sizeof HEADER;
    if (size < header) {
        // Nothing, or a header cut short while it was written.
        if (size != 0 && std::memcmp(bytes, HEADER, size) != 0) d.reading = Reading::DAMAGED;
        return d;
    }
    if (std::memcmp(bytes, HEADER, header - 1) != 0) {
        d.reading = Reading::DAMAGED;
        return d;
    }
    if (bytes[header - 1] != HEADER[header - 1]) {
        d.reading = Reading::OTHER_FORMAT;
        return d;
    }
    d.reading = Reading::RESUMED;
    d.whole = header;
    size_t at = header;
    Press press;
    // One stage a turn; a press is whole with its last stage. What a power cut leaves of the last
    // record is dropped; anything else that is no record makes the journal damaged.
    while (at + 2 <= size) {
        const uint16_t w = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        Stage stage{static_cast<uint16_t>(w & KEYS), 1};
        const bool extended = w & STAGE;
        const uint16_t known = extended ? STAGE | MORE | READS | KEYS : KEYS;
        if ((w & ~known) || press.count == MAX_STAGES) {
            d = {Reading::DAMAGED, {}, 0};
            return d;
        }
        if (extended && (w & READS)) {
            uint64_t n = 0;
            int shift = 0;
            for (;;) {
                if (at == size) return d;
                const uint8_t b = bytes[at++];
                n |= static_cast<uint64_t>(b & 0x7F) << shift;
                shift += 7;
                if (!(b & 0x80)) break;
                if (shift > 28) {
                    d = {Reading::DAMAGED, {}, 0};
                    return d;
                }
            }
            if (n > 0x7FFFFFFF) {
                d = {Reading::DAMAGED, {}, 0};
                return d;
            }
            stage.reads = static_cast<int>(n);
        }
        press.stages[press.count++] = stage;
        if (extended && (w & MORE)) continue;
        d.presses.push_back(press);
        press.count = 0;
        d.whole = at;
    }
    return d;
}

}  // namespace journal
}  // namespace board
