// The pacing of presses: released reads until the game waits, then the stages of a press; and
// the journal that keeps them.
#include "presses.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "keypad.h"

namespace board {

// The kept journal: its bytes, the state the game waited in after each of its presses, and the
// presses still to replay. A press that brings the game back to a state it waited in before cuts
// the journal back to that state: the presses in between change nothing that replay would need.
// Only waits after a tap of one key (one stage, one read) are compared: after a longer hold or a
// chord the game may be waiting somewhere else with the same memory (for a press it will swallow).
class Presses::Keeper {
public:
    Keeper(JournalStore &store, const uint8_t *kept, size_t size, journal::Decoded &&decoded)
        : store_(store), stored_(kept, kept + size), replay_(std::move(decoded.presses)) {
        bytes_.assign(journal::HEADER, journal::HEADER + sizeof journal::HEADER);
        if (replay_.empty()) settle();
    }

    bool replaying() const { return next_ < replay_.size(); }

    // The game waits in `state`, where `comparable` says whether it may be compared with others;
    // returns the press to replay now, if any.
    const Press *waiting(State state, bool comparable) {
        // Found: the wait of the same state, and all before it, stay.
        size_t back = comparable ? waits_.size() : 0;
        while (back > 0 && !(waits_[back - 1].comparable && waits_[back - 1].state == state)) back--;
        if (back > 0) {
            waits_.resize(back);
            bytes_.resize(waits_.back().end);
            if (!replaying() && settled_) store_.cut(bytes_.size());
        } else {
            waits_.push_back({state, bytes_.size(), comparable});
        }
        if (!replaying()) return nullptr;
        const Press *press = &replay_[next_++];
        journal::encode(*press, bytes_);
        return press;
    }

    // After the replay: the store is made to hold the journal as compacted.
    void settle() {
        if (settled_) return;
        settled_ = true;
        stopsThrow(false);
        size_t same = 0;
        while (same < bytes_.size() && same < stored_.size() && bytes_[same] == stored_[same]) same++;
        if (same != stored_.size()) store_.replace(bytes_.data(), bytes_.size());
        else if (same != bytes_.size()) store_.append(bytes_.data() + same, bytes_.size() - same);
        stored_.clear();
        stored_.shrink_to_fit();
        replay_.clear();
        replay_.shrink_to_fit();
        next_ = 0;
    }

    void presented(const Press &press) {
        const size_t from = bytes_.size();
        journal::encode(press, bytes_);
        store_.append(bytes_.data() + from, bytes_.size() - from);
    }

    size_t presses() const { return waits_.empty() ? 0 : waits_.size() - 1 + (bytes_.size() > waits_.back().end); }

private:
    JournalStore &store_;
    std::vector<uint8_t> stored_;
    std::vector<Press> replay_;
    size_t next_ = 0;
    bool settled_ = false;
    std::vector<uint8_t> bytes_;
    // Each wait of the kept journal: its state, where the press after it starts in the bytes, and
    // whether it may be compared with others.
    struct Wait {
        State state;
        size_t end;
        bool comparable;
    };
    std::vector<Wait> waits_;
};

Presses::Presses() = default;
Presses::Presses(const Presses &other)
    : KeySource(other), press_(other.press_), stage_(other.stage_), stageReads_(other.stageReads_), idle_(other.idle_),
      started_(other.started_) {}
Presses::~Presses() = default;

void Presses::resuming(size_t, size_t) {}

Reading Presses::keep(JournalStore &store, const uint8_t *kept, size_t size) {
    journal::Decoded decoded = journal::decode(kept, size);
    if (decoded.reading == Reading::DAMAGED || decoded.reading == Reading::OTHER_FORMAT) return decoded.reading;
    const Reading reading = decoded.reading;
    keeper_ = std::make_unique<Keeper>(store, kept, reading == Reading::NEW ? 0 : size, std::move(decoded));
    stopsThrow(keeper_->replaying());
    return reading;
}

bool Presses::replaying() const { return keeper_ && keeper_->replaying(); }

size_t Presses::keptPresses() const { return keeper_ ? keeper_->presses() : 0; }

void Presses::present(uint16_t held, int reads) {
    if (press_.count == MAX_STAGES) {
        std::fprintf(stderr, "board: a press of more than %d stages\n", MAX_STAGES);
        std::abort();
    }
    press_.stages[press_.count++] = {held, reads};
}

void Presses::waiting() {
    // The first wait, or one after a tap of one key.
    const uint16_t held = press_.stages[0].held;
    const bool comparable = !started_ || (press_.count == 1 && press_.stages[0].reads == 1 && held != 0 &&
                                          (held & (held - 1)) == 0);
    started_ = true;
    press_.count = stage_ = 0;
    if (keeper_) {
        if (const Press *replayed = keeper_->waiting(state(), comparable)) {
            press_ = *replayed;
            return;
        }
        keeper_->settle();
    }
    next();
    if (keeper_) keeper_->presented(press_);
}

uint16_t Presses::read() {
    for (;;) {
        if (stage_ < press_.count) {
            const Stage &stage = press_.stages[stage_];
            if (stageReads_ < stage.reads) {
                stageReads_++;
                idle_ = 0;
                return keypad::holding(stage.held);
            }
            stage_++;
            stageReads_ = 0;
            continue;
        }
        if (idle_ < IDLE_READS) {
            idle_++;
            return keypad::ALL_RELEASED;
        }
        waiting();
    }
}

}  // namespace board
