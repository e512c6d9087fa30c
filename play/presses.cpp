// The pacing of presses: released reads until the game waits, then the stages of a press; and
// the journal that keeps them.
#include "presses.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "keypad.h"

namespace board {

namespace {

// The waits a press may bring the game back to, latest last, their states in a hash table whose
// chains run from the latest wait down, so that the latest ones go first. Past LIMIT of them no
// more are added.
template <size_t LIMIT>
class Waits {
public:
    struct Wait {
        State state;
        uint32_t end;      // where the press after it starts in the journal's bytes
        uint32_t presses;  // how many presses the journal keeps before it
        uint32_t before;   // the wait before it in its chain (1 + its place), or 0
    };

    const Wait *find(State state) const {
        if (heads_.empty()) return nullptr;
        for (uint32_t i = heads_[chain(state)]; i; i = waits_[i - 1].before)
            if (waits_[i - 1].state == state) return &waits_[i - 1];
        return nullptr;
    }

    void add(State state, size_t end, size_t presses) {
        if (waits_.size() == LIMIT || end > UINT32_MAX) return;
        if (heads_.empty()) heads_.assign(CHAINS, 0);
        uint32_t &head = heads_[chain(state)];
        waits_.push_back({state, static_cast<uint32_t>(end), static_cast<uint32_t>(presses), head});
        head = static_cast<uint32_t>(waits_.size());
    }

    // Drops the waits after `wait`.
    void backTo(const Wait &wait) {
        while (&waits_.back() != &wait) {
            heads_[chain(waits_.back().state)] = waits_.back().before;
            waits_.pop_back();
        }
    }

private:
    static constexpr size_t CHAINS = LIMIT;
    static size_t chain(State state) { return state.a & (CHAINS - 1); }

    std::deque<Wait> waits_;  // grown a piece at a time, never copied whole
    std::vector<uint32_t> heads_;  // each chain's latest wait (1 + its place), or 0
};

}  // namespace

// The kept journal: its bytes, the waits it may be cut back to, and while the kept presses are
// replayed, the reader of those. A press that brings the game back to a state it waited in
// before cuts the journal back to that state: the presses in between change nothing that replay
// would need. Only waits after a tap of one key (one stage, one read) are compared: after a
// longer hold or a chord the game may be waiting somewhere else with the same memory (for a
// press it will swallow). The replay compacts the kept bytes in place, the journal as compacted
// so far before the reader; the store is told once it is done.
class Presses::Keeper {
public:
    Keeper(JournalStore &store, std::vector<uint8_t> &&whole, size_t stored, const journal::Decoded &decoded)
        : store_(store), bytes_(std::move(whole)), reader_(bytes_.data(), decoded.whole), total_(decoded.presses),
          stored_(stored), same_(stored) {
        if (decoded.reading == Reading::NEW) bytes_.assign(journal::HEADER, journal::HEADER + size_);
        if (total_ == 0) settle();
    }

    bool replaying() const { return done_ < total_; }
    size_t done() const { return done_; }
    size_t total() const { return total_; }

    // The game waits, where `comparable` says whether its state may be compared with others';
    // returns the press to replay now, if any.
    const Press *waiting(bool comparable) {
        if (comparable) {
            const State state = board::state();
            if (const auto *wait = waits_.find(state)) {
                waits_.backTo(*wait);
                size_ = wait->end;
                presses_ = wait->presses;
                if (settled_) store_.cut(size_);
            } else {
                waits_.add(state, size_, presses_);
            }
        }
        if (!replaying()) return nullptr;
        const size_t from = reader_.at();
        reader_.next(replayed_);
        compacted(from, reader_.at() - from);
        done_++;
        return &replayed_;
    }

    // Whether the replay's progress is to be told now: at its start, then every so often.
    bool progressDue() {
        for (int s = 0; s < replayed_.count; s++) readsSince_ += static_cast<size_t>(replayed_.stages[s].reads);
        if (done_ % PROGRESS_PRESSES != 1 && readsSince_ < PROGRESS_READS) return false;
        readsSince_ = 0;
        return true;
    }

    // After the replay: the store is made to hold the journal as compacted.
    void settle() {
        if (settled_) return;
        settled_ = true;
        stopsThrow(false);
        const size_t same = std::min(same_, size_);
        if (same == stored_) {
            if (size_ > same) store_.append(bytes_.data() + same, size_ - same);
        } else if (same == size_) {
            store_.cut(size_);
        } else {
            store_.replace(bytes_.data(), size_);
        }
        bytes_.resize(size_);
    }

    void presented(const Press &press) {
        bytes_.resize(size_);
        journal::encode(press, bytes_);
        store_.append(bytes_.data() + size_, bytes_.size() - size_);
        size_ = bytes_.size();
        presses_++;
    }

    size_t presses() const { return presses_; }

private:
    static constexpr size_t PROGRESS_PRESSES = 256, PROGRESS_READS = size_t{1} << 18;

    // The replayed record at `from` joins the journal as compacted.
    void compacted(size_t from, size_t length) {
        if (from != size_) {
            if (same_ > size_) {
                const uint8_t *at = bytes_.data() + size_;
                const size_t agree = std::mismatch(at, at + length, bytes_.data() + from).first - at;
                if (agree < length) same_ = std::min(same_, size_ + agree);
            }
            std::memmove(bytes_.data() + size_, bytes_.data() + from, length);
        }
        size_ += length;
        presses_++;
    }

    JournalStore &store_;
    // The journal's bytes, the first size_ of them the journal as compacted.
    std::vector<uint8_t> bytes_;
    size_t size_ = sizeof journal::HEADER;
    journal::Reader reader_;
    Press replayed_;
    size_t total_, done_ = 0, readsSince_ = 0;
    // Until settle(): how many bytes the store holds, and how many of those the journal as
    // compacted still agrees with.
    size_t stored_, same_;
    size_t presses_ = 0;
    bool settled_ = false;
    Waits<REMEMBERED_WAITS> waits_;
};

Presses::Presses() = default;
Presses::Presses(const Presses &other)
    : KeySource(other), press_(other.press_), stage_(other.stage_), stageReads_(other.stageReads_), idle_(other.idle_),
      started_(other.started_) {}
Presses::~Presses() = default;

void Presses::resuming(size_t, size_t) {}

Reading Presses::keep(JournalStore &store, const uint8_t *kept, size_t size) {
    const journal::Decoded decoded = journal::decode(kept, size);
    std::vector<uint8_t> whole;
    if (decoded.reading == Reading::RESUMED) whole.assign(kept, kept + decoded.whole);
    return keep(store, std::move(whole), size, decoded);
}

Reading Presses::keep(JournalStore &store, std::vector<uint8_t> &&kept) {
    const size_t size = kept.size();
    return keep(store, std::move(kept), size, journal::decode(kept.data(), size));
}

Reading Presses::keep(JournalStore &store, std::vector<uint8_t> &&whole, size_t size,
                      const journal::Decoded &decoded) {
    if (decoded.reading == Reading::DAMAGED || decoded.reading == Reading::OTHER_FORMAT) return decoded.reading;
    keeper_ = std::make_unique<Keeper>(store, std::move(whole), size, decoded);
    stopsThrow(keeper_->replaying());
    return decoded.reading;
}

bool Presses::replaying() const { return keeper_ && keeper_->replaying(); }

size_t Presses::keptPresses() const { return keeper_ ? keeper_->presses() : 0; }

void Presses::present(uint16_t held, int reads) {
    if (reads < 0 || reads > MAX_READS) {
        std::fprintf(stderr, "board: a stage of %d reads\n", reads);
        std::abort();
    }
    if (reads == 0) return;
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
        if (const Press *replayed = keeper_->waiting(comparable)) {
            press_ = *replayed;
            if (keeper_->progressDue()) resuming(keeper_->done() - 1, keeper_->total());
            return;
        }
        keeper_->settle();
    }
    while (press_.count == 0) next();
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
