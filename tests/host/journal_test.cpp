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

// Presents the presses of a list, one each time the game waits, noting what each wait showed
// (or the last one only), and after `stopAfter` of them ends the game (as a quit or a power cut
// would); told of the replay's progress, it may quit there too.
class ListPlayer : public board::Presses {
public:
    ListPlayer(const std::vector<Press> &presses, size_t from, size_t stopAfter)
        : presses_(presses), next_(from), stop_(stopAfter) {}
    std::vector<Seen> waits;
    bool everyWait = true;
    bool resumedBlind = true;  // nothing was asked of this player while it replayed
    std::vector<std::pair<size_t, size_t>> told;  // the replay's progress: done, of total
    size_t quitWhenTold = SIZE_MAX;

private:
    void resuming(size_t done, size_t total) override {
        told.push_back({done, total});
        if (told.size() == quitWhenTold) throw ScriptEnd{};
    }
    void next() override {
        if (replaying()) resumedBlind = false;
        if (!everyWait) waits.clear();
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
                Reading want, bool everyWait = true) {
    ListPlayer player(presses, from, stopAfter);
    player.everyWait = everyWait;
    EXPECT_EQ(player.keep(store, Bytes(store.bytes)), want);
    board::runGame(player);
    return player;
}

// After the title and the help, `count` hints: each costs a point, so no wait is like another.
std::vector<Press> hints(size_t count) {
    std::vector<Press> presses = {tap(keypad::START), tap(keypad::START)};
    presses.insert(presses.end(), count, tap(keypad::B));
    return presses;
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

// A long game whose waits never repeat, past the waits the compaction remembers, resumes from any
// point to what it showed and held, its journal as kept without a stop.
TEST(Journal, ResumesALongGameOfHints) {
    const std::vector<Press> presses = hints(100000);
    MemoryStore whole;
    const ListPlayer straight = play(whole, presses, 0, presses.size(), Reading::NEW, false);
    ASSERT_EQ(whole.bytes.size(), 4 + 2 * presses.size());

    for (size_t stop : {presses.size() / 2, presses.size()}) {
        MemoryStore store;
        store.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + 4 + 2 * stop);
        const ListPlayer resumed = play(store, presses, stop, presses.size(), Reading::RESUMED, false);
        EXPECT_EQ(resumed.waits.back(), straight.waits.back()) << "stopped after press " << stop;
        EXPECT_EQ(store.bytes, whole.bytes) << "stopped after press " << stop;
        EXPECT_EQ(store.cuts + store.replaces, 0);
    }
}

// A reset after a reset comes back to the first one's state, over more waits than the
// compaction remembers, and is cut back there alike when resumed from any point in between.
TEST(Journal, CutsBackPastTheWaitsItRemembers) {
    const std::vector<Press> reset = {tap(keypad::START), tap(keypad::A)};
    std::vector<Press> presses = hints(0);
    presses.insert(presses.end(), reset.begin(), reset.end());
    presses.insert(presses.end(), board::Presses::REMEMBERED_WAITS + 100, tap(keypad::B));
    presses.insert(presses.end(), reset.begin(), reset.end());
    presses.push_back(tap(keypad::UP));
    MemoryStore whole;
    const ListPlayer straight = play(whole, presses, 0, presses.size(), Reading::NEW, false);
    ASSERT_EQ(straight.keptPresses(), 5u);

    for (size_t stop : {presses.size() - 20, presses.size() - 2, presses.size() - 1}) {
        MemoryStore store;
        play(store, presses, 0, stop, Reading::NEW, false);
        const ListPlayer resumed = play(store, presses, stop, presses.size(), Reading::RESUMED, false);
        EXPECT_EQ(resumed.waits.back(), straight.waits.back()) << "stopped after press " << stop;
        EXPECT_EQ(store.bytes, whole.bytes) << "stopped after press " << stop;
    }
}

// The replay tells its progress from its start, often enough for a front end to answer a key
// within a few milliseconds of play, long holds included; ended there, it leaves the journal as
// it was.
TEST(Journal, TellsTheReplaysProgress) {
    Press held;
    for (int s = 0; s < board::MAX_STAGES; s++) held.stages[held.count++] = {keypad::B, board::MAX_READS};
    const std::vector<Press> holds(3, held);
    const struct {
        std::vector<Press> presses;
        size_t mostBetween;
    } cases[] = {{hints(1000), 256}, {holds, 1}};
    for (const auto &c : cases) {
        MemoryStore kept;
        play(kept, c.presses, 0, c.presses.size(), Reading::NEW, false);
        MemoryStore store = kept;
        const ListPlayer resumed = play(store, c.presses, c.presses.size(), c.presses.size(), Reading::RESUMED, false);
        ASSERT_FALSE(resumed.told.empty());
        EXPECT_EQ(resumed.told.front(), std::make_pair(size_t{0}, c.presses.size()));
        for (size_t i = 1; i < resumed.told.size(); i++) {
            EXPECT_LE(resumed.told[i].first - resumed.told[i - 1].first, c.mostBetween);
            EXPECT_EQ(resumed.told[i].second, c.presses.size());
        }
        EXPECT_LE(c.presses.size() - resumed.told.back().first, c.mostBetween);

        ListPlayer quitting(c.presses, c.presses.size(), c.presses.size());
        quitting.quitWhenTold = 2;
        quitting.keep(store, Bytes(store.bytes));
        board::runGame(quitting);
        EXPECT_EQ(quitting.told.size(), 2u);
        EXPECT_TRUE(quitting.waits.empty());
        EXPECT_EQ(store.bytes, kept.bytes);
        EXPECT_EQ(store.appends + store.cuts + store.replaces, kept.appends + kept.cuts + kept.replaces);
    }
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

Press staged(std::initializer_list<board::Stage> stages) {
    Press p;
    for (const board::Stage &stage : stages) p.stages[p.count++] = stage;
    return p;
}

Bytes journalOf(std::initializer_list<Press> presses) {
    Bytes bytes(board::journal::HEADER, board::journal::HEADER + 4);
    for (const Press &p : presses) board::journal::encode(p, bytes);
    return bytes;
}

// Each press is read back as it was written, its record as long as its reads need.
TEST(JournalBytes, EncodeAndDecodeEveryShapeOfPress) {
    using namespace keypad;
    const struct {
        Press press;
        size_t bytes;
    } cases[] = {
        {tap(L), 2},
        {tap(A | B), 2},
        {tap(0), 2},
        {staged({{B, 2}}), 2 + 1},
        {staged({{B, 127}}), 2 + 1},
        {staged({{B, 128}}), 2 + 2},
        {staged({{B, 16383}}), 2 + 2},
        {staged({{B, 16384}}), 2 + 3},
        {staged({{B, board::MAX_READS}}), 2 + 3},
        {staged({{B, 3}, {A | B, 1}, {DOWN, 100}}), (2 + 1) + 2 + (2 + 1)},
        {staged({{A, 1}, {B, 1}, {A, 1}, {B, 1}, {A, 1}, {B, 1}, {A, 1}, {B, 1}}), 8 * 2},
    };
    for (const auto &c : cases) {
        const Bytes bytes = journalOf({c.press, tap(UP)});
        EXPECT_EQ(bytes.size(), 4 + c.bytes + 2);
        const board::journal::Decoded d = board::journal::decode(bytes.data(), bytes.size());
        ASSERT_EQ(d.reading, Reading::RESUMED);
        EXPECT_EQ(d.presses, 2u);
        EXPECT_EQ(d.whole, bytes.size());
        board::journal::Reader reader(bytes.data(), d.whole);
        Press read;
        ASSERT_TRUE(reader.next(read));
        EXPECT_EQ(reader.at(), 4 + c.bytes);
        ASSERT_EQ(read.count, c.press.count);
        for (int i = 0; i < read.count; i++) {
            EXPECT_EQ(read.stages[i].held, c.press.stages[i].held) << "stage " << i << " of " << c.bytes << " bytes";
            EXPECT_EQ(read.stages[i].reads, c.press.stages[i].reads) << "stage " << i << " of " << c.bytes << " bytes";
        }
        ASSERT_TRUE(reader.next(read));
        EXPECT_EQ(read.stages[0].held, UP);
        EXPECT_FALSE(reader.next(read));
    }
}

// What the bytes would not read back, encode does not write.
TEST(JournalBytesDeathTest, EncodeRefusesWhatNoJournalHolds) {
    const Press refused[] = {Press{}, staged({{keypad::A, 0}}), staged({{keypad::A, -1}}),
                             staged({{keypad::A, 1}, {keypad::B, board::MAX_READS + 1}})};
    for (const Press &p : refused) EXPECT_DEATH(journalOf({p}), "no journal can hold");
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
        {"the most reads", with({0x08, 0xA0, 0x80, 0x80, 0x04}), Reading::RESUMED, 1, 9},
        {"garbage", {'h', 'e', 'l', 'l', 'o', '!'}, Reading::DAMAGED, 0, 0},
        {"a short garbage", {'x'}, Reading::DAMAGED, 0, 0},
        {"another version", {'T', 'V', 'J', 2, 0x01, 0x00}, Reading::OTHER_FORMAT, 0, 0},
        {"unknown bits in a press", with({0x01, 0x00, 0x01, 0x04}), Reading::DAMAGED, 0, 0},
        {"unknown bits in a stage", with({0x01, 0x10}), Reading::DAMAGED, 0, 0},
        {"nine stages", with({0x01, 0xC0, 0x01, 0xC0, 0x01, 0xC0, 0x01, 0xC0, 0x01, 0xC0, 0x01, 0xC0, 0x01, 0xC0,
                              0x01, 0xC0, 0x01, 0x80}),
         Reading::DAMAGED, 0, 0},
        {"a stage of no reads", with({0x01, 0xA0, 0x00}), Reading::DAMAGED, 0, 0},
        {"one read past the most", with({0x08, 0xA0, 0x81, 0x80, 0x04}), Reading::DAMAGED, 0, 0},
        {"Start held 2^31 - 1 reads", with({0x08, 0xA0, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}), Reading::DAMAGED, 0, 0},
        {"Start held 2^31 - 1 reads, cut short", with({0x08, 0xA0, 0xFF, 0xFF, 0xFF}), Reading::DAMAGED, 0, 0},
    };
    for (const Case &c : cases) {
        const board::journal::Decoded d = board::journal::decode(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(d.reading, c.reading) << c.what;
        EXPECT_EQ(d.presses, c.presses) << c.what;
        EXPECT_EQ(d.whole, c.whole) << c.what;
    }
}

// Journals whose replay would pass its budget are damaged, found before anything is played.
TEST(JournalBytes, PastTheReplayBudgetIsDamaged) {
    const Press longest = staged({{keypad::A, board::MAX_READS}, {keypad::B, board::MAX_READS},
                                  {keypad::A, board::MAX_READS}, {keypad::B, board::MAX_READS},
                                  {keypad::A, board::MAX_READS}, {keypad::B, board::MAX_READS},
                                  {keypad::A, board::MAX_READS}, {keypad::B, board::MAX_READS}});
    const uint64_t perPress = 8 * board::MAX_READS;
    Bytes reads = journalOf({});
    for (uint64_t n = 0; n < board::journal::MAX_TOTAL_READS / perPress; n++) board::journal::encode(longest, reads);
    Bytes presses = journalOf({});
    for (size_t n = 0; n < board::journal::MAX_PRESSES; n++) board::journal::encode(tap(keypad::B), presses);
    for (Bytes *bytes : {&reads, &presses}) {
        EXPECT_EQ(board::journal::decode(bytes->data(), bytes->size()).reading, Reading::RESUMED);
        board::journal::encode(tap(keypad::B), *bytes);
        EXPECT_EQ(board::journal::decode(bytes->data(), bytes->size()).reading, Reading::DAMAGED);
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

    // A header cut short is a new game, whose header is made whole rather than written again.
    MemoryStore stub;
    stub.bytes = {'T', 'V'};
    play(stub, presses, 0, presses.size(), Reading::NEW);
    EXPECT_EQ(stub.bytes, straight.bytes);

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
