// The journal's bytes: a header, then one record a press. A press of one stage held for one read
// is a single little-endian word of its keys; any other stage is a word with its high bit set,
// followed by its reads as a base-128 number when they are not one.
#include "journal.h"

#include <cstdio>
#include <cstdlib>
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

enum class Record { WHOLE, CUT_SHORT, BAD };

// The record at `at`, which is moved past it only when it is whole.
Record record(const uint8_t *bytes, size_t size, size_t &at, Press &press) {
    size_t next = at;
    press.count = 0;
    // One stage a turn; a press is whole with its last stage.
    for (;;) {
        if (next + 2 > size) return Record::CUT_SHORT;
        const uint16_t w = static_cast<uint16_t>(bytes[next] | bytes[next + 1] << 8);
        next += 2;
        Stage stage{static_cast<uint16_t>(w & KEYS), 1};
        const bool extended = w & STAGE;
        const uint16_t known = extended ? STAGE | MORE | READS | KEYS : KEYS;
        if ((w & ~known) || press.count == MAX_STAGES) return Record::BAD;
        if (extended && (w & READS)) {
            uint32_t n = 0;
            for (int shift = 0;; shift += 7) {
                if (next == size) return Record::CUT_SHORT;
                const uint8_t b = bytes[next++];
                n |= static_cast<uint32_t>(b & 0x7F) << shift;
                if (!(b & 0x80)) break;
                if (shift == 14) return Record::BAD;  // past three bytes, past MAX_READS
            }
            if (n < 1 || n > MAX_READS) return Record::BAD;
            stage.reads = static_cast<int>(n);
        }
        press.stages[press.count++] = stage;
        if (!(extended && (w & MORE))) break;
    }
    at = next;
    return Record::WHOLE;
}

}  // namespace

void encode(const Press &press, std::vector<uint8_t> &out) {
    bool valid = press.count >= 1 && press.count <= MAX_STAGES;
    for (int s = 0; valid && s < press.count; s++)
        valid = press.stages[s].reads >= 1 && press.stages[s].reads <= MAX_READS;
    if (!valid) {
        std::fprintf(stderr, "board: a press that no journal can hold (%d stages)\n", press.count);
        std::abort();
    }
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
    const size_t header = sizeof HEADER;
    if (size < header) {
        // Nothing, or a header cut short while it was written.
        const bool stub = size == 0 || std::memcmp(bytes, HEADER, size) == 0;
        return {stub ? Reading::NEW : Reading::DAMAGED};
    }
    if (std::memcmp(bytes, HEADER, header - 1) != 0) return {Reading::DAMAGED};
    if (bytes[header - 1] != HEADER[header - 1]) return {Reading::OTHER_FORMAT};
    Decoded d{Reading::RESUMED, 0, header};
    uint64_t reads = 0;
    Press press;
    // What a power cut leaves of the last record is dropped; anything else that is no record, or
    // a journal longer than a replay may be, makes it damaged.
    for (;;) {
        const Record r = record(bytes, size, d.whole, press);
        if (r == Record::CUT_SHORT) return d;
        for (int s = 0; s < press.count; s++) reads += static_cast<uint64_t>(press.stages[s].reads);
        if (r == Record::BAD || ++d.presses > MAX_PRESSES || reads > MAX_TOTAL_READS) return {Reading::DAMAGED};
    }
}

bool Reader::next(Press &press) { return record(bytes_, whole_, at_, press) == Record::WHOLE; }

}  // namespace journal
}  // namespace board
