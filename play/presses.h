// Presses as a player makes them, for every key source that plays the game (the terminal player,
// the web page, key scripts, random play): a press holds its keys for the game's next reads,
// stage after stage, then releases them, and the next press is presented only once the game has
// polled a released pad IDLE_READS times in a row, that is once it is waiting for a key again.
// A front end may keep the presses in a journal, from which the next start replays the game.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "board.h"
#include "journal.h"

namespace board {

class Presses : public KeySource {
public:
    // A released pad read this many times in a row means the game is waiting for a key.
    static constexpr int IDLE_READS = 64;
    static constexpr int MAX_STAGES = board::MAX_STAGES;
    static constexpr int MAX_READS = board::MAX_READS;
    // The most waits the journal's compaction remembers: past them it keeps every press.
    static constexpr size_t REMEMBERED_WAITS = size_t{1} << 13;

    Presses();
    // A copy keeps the same pacing but no journal.
    Presses(const Presses &other);
    uint16_t read() final;

    // Keeps each press from now on in `store`, after replaying the presses of `kept` (the bytes the
    // store holds now: none for a new game). Called before the game starts. A damaged journal, or
    // one of another format, is neither replayed nor touched.
    Reading keep(JournalStore &store, const uint8_t *kept, size_t size);
    // The same, taking the bytes over rather than copying them.
    Reading keep(JournalStore &store, std::vector<uint8_t> &&kept);
    // While the kept presses are replayed; next() is first called when that is done.
    bool replaying() const;
    // How many presses the journal keeps now.
    size_t keptPresses() const;

protected:
    ~Presses();
    // Called once the game waits for a key: present() the stages of the next press. May block
    // until there is one, or throw to end the game.
    virtual void next() = 0;
    // Called while the kept presses are replayed, with how many of `total` are done: before the
    // first, then after every few hundred (fewer where they are long). May throw to end the game;
    // the journal is then left as it was.
    virtual void resuming(size_t done, size_t total);
    // One stage of the press being made: `held` for the game's next `reads` reads (0 to
    // MAX_READS; a stage of none is skipped). A press with no reads at all is none: next() is
    // called again.
    void present(uint16_t held, int reads = 1);

private:
    class Keeper;
    void waiting();
    Reading keep(JournalStore &store, std::vector<uint8_t> &&whole, size_t size, const journal::Decoded &decoded);

    Press press_;
    int stage_ = 0, stageReads_ = 0, idle_ = 0;
    bool started_ = false;
    std::unique_ptr<Keeper> keeper_;
};

}  // namespace board
