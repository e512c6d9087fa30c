/*
 * Compares each new screen with the one kept from an earlier call, row by row and ignoring outer
 * spaces, and returns a bit mask of the rows to tell. The changed rows are the base; an answer's
 * verdict, the whole screen or the rows told before may be added to them. The record of who wrote
 * each row and what was told carries over from call to call, so calls must follow the order of the
 * presses.
 */
#include "telling.h"

#include <cctype>

#include "keypad.h"

namespace {

// The main screen's rows, as the game draws them: the middle area, where an answer's check writes
// its verdict (the answer revealed, the game's end), and the two counters under it.
constexpr int VERDICT_FIRST = 6, COUNTERS_FIRST = 15, COUNTERS_LAST = 16;

std::string trimmed(const std::string &row) {
    const size_t from = row.find_first_not_of(' ');
    return from == std::string::npos ? "" : row.substr(from, row.find_last_not_of(' ') + 1 - from);
}

// The row with each number, a minus sign before it included, as one mark.
std::string shape(const std::string &row) {
    // Both "Score : 9" and "Score : -12" become "Score : #" and so compare as equal; a minus with
    // no digit right after it, as in "A - Reset", is kept.
    std::string out;
    for (size_t i = 0; i < row.size(); i++) {
        const bool minus = row[i] == '-' && i + 1 < row.size() && std::isdigit(static_cast<unsigned char>(row[i + 1]));
        if (!minus && !std::isdigit(static_cast<unsigned char>(row[i]))) {
            out += row[i];
            continue;
        }
        out += '#';
        i += minus;
        while (i + 1 < row.size() && std::isdigit(static_cast<unsigned char>(row[i + 1]))) i++;
    }
    return out;
}

}  // namespace

uint32_t Teller::tell(const Screen &now, uint16_t button) {
    uint32_t tell = 0;
    if (!started_) {
        started_ = true;
        last_ = now;
        for (int r = 0; r < Screen::ROWS; r++)
            if (!trimmed(now[r]).empty()) tell |= 1u << r;
        return tell;
    }
    uint32_t changed = 0;
    bool gone = false, othersGone = false, appeared = false, numbersOnly = true;
    for (int r = 0; r < Screen::ROWS; r++) {
        const std::string text = trimmed(now[r]), was = trimmed(last_[r]);
        if (text == was) continue;
        if (text.empty()) {
            gone = true;
            othersGone |= owner_[r] != button;
        } else {
            changed |= 1u << r;
            appeared |= was.empty();
            numbersOnly &= shape(was) == shape(text);
        }
    }
    uint32_t verdict = 0;
    if (button == keypad::A && !trimmed(now[COUNTERS_FIRST]).empty() && !trimmed(now[COUNTERS_LAST]).empty())
        for (int r = VERDICT_FIRST; r <= COUNTERS_LAST; r++)
            if (!trimmed(now[r]).empty()) verdict |= 1u << r;
    // Returning here keeps the record of the last press that told something, so a silent press in
    // between does not break a repeat.
    if (!changed && !gone && !verdict) return 0;
    tell = changed | verdict;
    if (othersGone && !appeared)
        for (int r = 0; r < Screen::ROWS; r++)
            if (!trimmed(now[r]).empty()) tell |= 1u << r;
    if (toldBy_ == button && numbersOnly)
        for (int r = 0; r < Screen::ROWS; r++)
            if (telling(told_, r) && trimmed(now[r]) == toldText_[r]) tell |= 1u << r;
    // Only rows whose text changed get a new owner. Rows merely told again keep theirs, so the
    // closing of another button's dialog is still recognised.
    for (int r = 0; r < Screen::ROWS; r++) {
        if (telling(changed, r)) owner_[r] = button;
        if (telling(tell, r)) toldText_[r] = trimmed(now[r]);
    }
    told_ = tell;
    toldBy_ = button;
    last_ = now;
    return tell;
}
