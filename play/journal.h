// The journal of a game's presses, as a front end keeps it to continue the game at its next
// start: the bytes of its format, and where a front end keeps them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace board {

// One stage of a press: `held` for the game's next `reads` reads.
struct Stage {
    uint16_t held;
    int reads;
};

// The most stages one press may have.
constexpr int MAX_STAGES = 8;
// The most reads one stage may last: some twenty times the longest hold of any key source.
constexpr int MAX_READS = 1 << 16;

struct Press {
    int count = 0;
    Stage stages[MAX_STAGES];
};

// Where a front end keeps the bytes of its journal (a file, the browser's storage).
class JournalStore {
public:
    // Adds bytes at the end; they are durable when it returns.
    virtual void append(const uint8_t *bytes, size_t size) = 0;
    // Cuts the journal back to its first `size` bytes.
    virtual void cut(size_t size) = 0;
    // Holds `bytes` in place of the whole journal, durable when it returns; whatever ends the
    // program meanwhile leaves either the old journal whole or the new one.
    virtual void replace(const uint8_t *bytes, size_t size) = 0;

protected:
    ~JournalStore() = default;
};

enum class Reading {
    NEW,           // no journal: a new game
    RESUMED,       // the kept presses are replayed
    DAMAGED,       // bytes that are no journal
    OTHER_FORMAT,  // a journal of another version of its format
};

namespace journal {

// The bytes a journal starts with.
constexpr uint8_t HEADER[4] = {'T', 'V', 'J', 1};

// The most a journal may hold, so that its replay ends in bounded time: presses, and reads of
// their stages all told. A journal past either is damaged.
constexpr size_t MAX_PRESSES = size_t{1} << 22;
constexpr uint64_t MAX_TOTAL_READS = uint64_t{1} << 28;

// Appends the record of one press. A press that decode() would not read back (no stages, more
// than MAX_STAGES, a stage of fewer than 1 or more than MAX_READS reads) stops the program.
void encode(const Press &press, std::vector<uint8_t> &out);

struct Decoded {
    Reading reading;
    // The whole presses kept.
    size_t presses = 0;
    // The bytes up to the end of the last whole record: a record cut short is not among them.
    size_t whole = 0;
};
// Checks a journal's bytes through; an empty one, or one cut short within its header, is a new
// game.
Decoded decode(const uint8_t *bytes, size_t size);

// The presses of the bytes that decode() found whole, one at a time.
class Reader {
public:
    Reader(const uint8_t *bytes, size_t whole) : bytes_(bytes), whole_(whole) {}
    // The next press, false at the end; `at` is where the bytes of the one after it start.
    bool next(Press &press);
    size_t at() const { return at_; }

private:
    const uint8_t *bytes_;
    size_t whole_, at_ = sizeof HEADER;
};

}  // namespace journal
}  // namespace board
