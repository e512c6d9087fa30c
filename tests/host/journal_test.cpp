// The journal that keeps a game: its bytes, and a game replayed from it at any point of play.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "journal.h"
#include "keyscript.h"
#include "press_maker.h"
#include "rules.h"
#include "start.h"
#include "view.h"

namespace {

using board::Press;
using board::Reading;
using Bytes = std::vector<uint8_t>;

class MemoryStore : public board::JournalStore {
public:
    Bytes bytes;
    int appends = 0, cuts = 0;

    void append(const uint8_t *b, size_t size) override {
        bytes.insert(bytes.end(), b, b + size);
        appends++;
    }
    void cut(size_t size) override {
        ASSERT_LE(size, bytes.size());
        bytes.resize(size);
        cuts++;
    }
    void replace(const uint8_t *b, size_t size) override {
        bytes.assign(b, b + size);
        replaces++;
    }
    int replaces = 0;
};

// What a player sees and what the game keeps, at one wait for a key.
struct Seen {
    std::array<std::string, Screen::ROWS> rows;
    board::State state;
    bool operator==(const Seen &o) const { return rows == o.rows && state == o.state; }
};

Seen seen() { return {boardScreen().rows, board::state()}; }

void PrintTo(const Seen &s, std::ostream *os) {
    *os << "state " << std::hex << s.state.a << ", rows:";
    for (const std::string &row : s.rows) *os << "\n  |" << row;
}

// Presents the presses of a list, one each time the game waits, noting what each wait showed,
// and after `stopAfter` of them ends the game (as a quit or a power cut would).
class ListPlayer : public board::Presses {
public:
    ListPlayer(const std::vector<Press> &presses, size_t from, size_t stopAfter)
        : presses_(presses), next_(from), stop_(stopAfter) {}
    std::vector<Seen> waits;
    bool resumedBlind = true;  // nothing was asked of this player while it replayed

private:
    void next() override {
        if (replaying()) resumedBlind = false;
        waits.push_back(seen());
        if (next_ == presses_.size() || next_ == stop_) throw ScriptEnd{};
        const Press &p = presses_[next_++];
        for (int s = 0; s < p.count; s++) present(p.stages[s].held, p.stages[s].reads);
    }
    const std::vector<Press> &presses_;
    size_t next_, stop_;
};

// The random-play generator's presses (single keys, chords, stages, long holds) from power-on.
std::vector<Press> randomPresses(uint32_t seed, size_t count) {
    rules::PressMaker maker(seed);
    rules::Rules model;
    std::vector<Press> out;
    while (out.size() < count) {
        const rules::Press p = maker.next(model);
        model.apply(p);
        Press press;
        press.count = p.count;
        for (int s = 0; s < p.count; s++) press.stages[s] = {p.stages[s].held, p.stages[s].reads};
        out.push_back(press);
    }
    return out;
}

Press tap(uint16_t held) {
    Press p;
    p.count = 1;
    p.stages[0] = {held, 1};
    return p;
}

// A run from power-on that keeps its journal in `store` (or resumes from the bytes it holds).
ListPlayer play(MemoryStore &store, const std::vector<Press> &presses, size_t from, size_t stopAfter,
                Reading want) {
    ListPlayer player(presses, from, stopAfter);
    const Bytes kept = store.bytes;
    EXPECT_EQ(player.keep(store, kept.data(), kept.size()), want);
    board::runGame(player);
    return player;
}

class Interrupted : public testing::TestWithParam<uint32_t> {};

// Stopped after any press and started again from its journal, the game shows and holds what it
// did at that point, and every press after it does what it did in the run without a stop.
TEST_P(Interrupted, ResumesExactlyAtEveryPoint) {
    const std::vector<Press> presses = randomPresses(GetParam(), 300);
    MemoryStore whole;
    const ListPlayer straight = play(whole, presses, 0, presses.size(), Reading::NEW);
    ASSERT_EQ(straight.waits.size(), presses.size() + 1);

    for (size_t stop = 0; stop <= presses.size(); stop++) {
        MemoryStore store;
        play(store, presses, 0, stop, Reading::NEW);
        const ListPlayer resumed = play(store, presses, stop, presses.size(), Reading::RESUMED);
        ASSERT_TRUE(resumed.resumedBlind);
        ASSERT_EQ(resumed.waits.size(), presses.size() - stop + 1) << "stopped after press " << stop;
        for (size_t w = 0; w < resumed.waits.size(); w++)
            ASSERT_EQ(resumed.waits[w], straight.waits[stop + w])
                << "stopped after press " << stop << ", then " << w << " presses\n"
                << boardScreen().dump();
        ASSERT_EQ(store.bytes, whole.bytes) << "stopped after press " << stop;
    }
}
INSTANTIATE_TEST_SUITE_P(RandomPlay, Interrupted, testing::Values(7u, 21u, 1234u));

// The journal of every press, never cut, replays to the state of the kept one, and is cut to it.
TEST(Journal, CompactedAndFullJournalsReplayAlike) {
    const std::vector<Press> presses = randomPresses(99, 3000);
    MemoryStore kept;
    const ListPlayer straight = play(kept, presses, 0, presses.size(), Reading::NEW);
    ASSERT_GT(kept.cuts, 0);

    MemoryStore full;
    full.bytes.assign(board::journal::HEADER, board::journal::HEADER + 4);
    for (const Press &p : presses) board::journal::encode(p, full.bytes);
    ASSERT_LT(kept.bytes.size(), full.bytes.size());
    const ListPlayer replayed = play(full, presses, presses.size(), presses.size(), Reading::RESUMED);
    ASSERT_EQ(replayed.waits.size(), 1u);
    EXPECT_EQ(replayed.waits[0], straight.waits.back());
    EXPECT_EQ(full.bytes, kept.bytes);
}

// Moves through the list come back to where they were: ten thousand of them keep a handful.
TEST(Journal, StaysBoundedOverLongPlay) {
    std::vector<Press> presses = {tap(keypad::START), tap(keypad::START)};
    for (int i = 0; i < 10000; i++) presses.push_back(tap(i % 3 ? keypad::UP : keypad::RIGHT));
    MemoryStore store;
    play(store, presses, 0, presses.size(), Reading::NEW);
    EXPECT_LE(store.bytes.size(), 4u + 2 * (2 + 66));

    const std::vector<Press> random = randomPresses(5, 100000);
    MemoryStore long_;
    ListPlayer player(random, 0, random.size());
    player.keep(long_, nullptr, 0);
    board::runGame(player);
    std::printf("100,000 random presses keep %zu presses in %zu bytes\n", player.keptPresses(), long_.bytes.size());
    EXPECT_LE(long_.bytes.size(), 4 + 3 * player.keptPresses());
    EXPECT_LT(player.keptPresses(), 5000u);
}

TEST(JournalBytes, EncodeAndDecodeEveryShapeOfPress) {
    Press chord = tap(keypad::A | keypad::B);
    Press staged;
    staged.count = 3;
    staged.stages[0] = {keypad::B, 3};
    staged.stages[1] = {keypad::A | keypad::B, 0};
    staged.stages[2] = {keypad::DOWN, 100000};
    Press nothing = tap(0);
    Bytes bytes(board::journal::HEADER, board::journal::HEADER + 4);
    for (const Press &p : {tap(keypad::L), chord, staged, nothing}) board::journal::encode(p, bytes);
    EXPECT_EQ(bytes.size(), 4u + 2 + 2 + (2 + 1) + (2 + 1) + (2 + 3) + 2);
    const board::journal::Decoded d = board::journal::decode(bytes.data(), bytes.size());
    ASSERT_EQ(d.reading, Reading::RESUMED);
    ASSERT_EQ(d.presses.size(), 4u);
    EXPECT_EQ(d.whole, bytes.size());
    const Press &s = d.presses[2];
    ASSERT_EQ(s.count, 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(s.stages[i].held, staged.stages[i].held);
        EXPECT_EQ(s.stages[i].reads, staged.stages[i].reads);
    }
    EXPECT_EQ(d.presses[1].stages[0].held, keypad::A | keypad::B);
}

// What is read from stored bytes: a record cut short is dropped and nothing before it.
TEST(JournalBytes, ReadsCutShortDamagedAndForeignBytes) {
    const Bytes header(board::journal::HEADER, board::journal::HEADER + 4);
    auto with = [&](Bytes tail) {
        Bytes b = header;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    struct Case {
        const char *what;
        Bytes bytes;
        Reading reading;
        size_t presses, whole;
    } cases[] = {
        {"empty", {}, Reading::NEW, 0, 0},
        {"a header cut short", {'T', 'V'}, Reading::NEW, 0, 0},
        {"the header alone", header, Reading::RESUMED, 0, 4},
        {"a press and half a word", with({0x01, 0x00, 0x02}), Reading::RESUMED, 1, 6},
        {"a stage whose reads are cut short", with({0x01, 0x00, 0x01, 0xA0, 0x80}), Reading::RESUMED, 1, 6},
        {"a press whose last stage is missing", with({0x01, 0x00, 0x01, 0xC0}), Reading::RESUMED, 1, 6},
        {"garbage", {'h', 'e', 'l', 'l', 'o', '!'}, Reading::DAMAGED, 0, 0},
        {"a short garbage", {'x'}, Reading::DAMAGED, 0, 0},
        {"another version", {'T', 'V', 'J', 2, 0x01, 0x00}, Reading::OTHER_FORMAT, 0, 0},
        {"unknown bits in a press", with({0x01, 0x00, 0x01, 0x04}), Reading::DAMAGED, 0, 0},
        {"unknown bits in a stage", with({0x01, 0x10}), Reading::DAMAGED, 0, 0},
        {"nine stages", with({0x01, 0xC0, 0x01, 0xC0, 0x01, 0xC0, 0x01, 0xC0, 0x01, 0xC0, 0x01, 0xC0, 0x01, 0xC0,
                              0x01, 0xC0, 0x01, 0x80}),
         Reading::DAMAGED, 0, 0},
        {"reads past the largest", with({0x01, 0xA0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), Reading::DAMAGED, 0, 0},
    };
    for (const Case &c : cases) {
        const board::journal::Decoded d = board::journal::decode(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(d.reading, c.reading) << c.what;
        EXPECT_EQ(d.presses.size(), c.presses) << c.what;
        EXPECT_EQ(d.whole, c.whole) << c.what;
    }
}

// A journal cut short by a power cut resumes at its last whole press, and the store loses the
// torn bytes before the next press is kept; damaged and foreign bytes are left alone.
TEST(Journal, ResumesFromATornJournalAndLeavesOthersAlone) {
    const std::vector<Press> presses = {tap(keypad::START), tap(keypad::START), tap(keypad::UP), tap(keypad::UP)};
    MemoryStore straight;
    const ListPlayer all = play(straight, presses, 0, presses.size(), Reading::NEW);

    MemoryStore torn;
    torn.bytes = straight.bytes;
    torn.bytes.resize(torn.bytes.size() - 1);
    const ListPlayer resumed = play(torn, presses, 3, presses.size(), Reading::RESUMED);
    EXPECT_EQ(resumed.waits.front(), all.waits[3]);
    EXPECT_EQ(torn.bytes, straight.bytes);

    for (Bytes bad : {Bytes{'n', 'o', 'p', 'e', 1, 2}, Bytes{'T', 'V', 'J', 9}}) {
        MemoryStore store;
        store.bytes = bad;
        ListPlayer player(presses, 0, 0);
        EXPECT_NE(player.keep(store, bad.data(), bad.size()), Reading::RESUMED);
        EXPECT_EQ(store.bytes, bad);
        EXPECT_EQ(store.appends + store.cuts, 0);
    }
}

// A kept press reaches the store before the game has read it, so before its screen is drawn.
TEST(Journal, KeepsEachPressBeforeTheGameReadsIt) {
    struct Watching : board::Presses {
        MemoryStore *store = nullptr;
        std::vector<size_t> sizes;
        void next() override {
            sizes.push_back(store->bytes.size());
            if (sizes.size() == 4) throw ScriptEnd{};
            present(keypad::START);
        }
    } player;
    MemoryStore store;
    player.store = &store;
    player.keep(store, nullptr, 0);
    board::runGame(player);
    EXPECT_EQ(player.sizes, (std::vector<size_t>{4, 6, 8, 10}));
    EXPECT_EQ(store.appends, 4);
}

}  // namespace
