#include "telling.h"

#include <algorithm>
#include <cctype>

namespace {

std::string trimmed(const std::string &row) {
    const size_t from = row.find_first_not_of(' ');
    return from == std::string::npos ? "" : row.substr(from, row.find_last_not_of(' ') + 1 - from);
}

// The row with each number, a minus sign before it included, as one mark.
std::string shape(const std::string &row) {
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

std::vector<int> Teller::tell(const Screen &now, uint16_t button) {
    std::vector<int> telling;
    if (!started_) {
        started_ = true;
        last_ = now;
        for (int r = 0; r < Screen::ROWS; r++)
            if (!trimmed(now[r]).empty()) telling.push_back(r);
        return telling;
    }
    std::vector<int> changed, gone;
    bool appeared = false;
    for (int r = 0; r < Screen::ROWS; r++) {
        const std::string text = trimmed(now[r]), was = trimmed(last_[r]);
        if (text == was) continue;
        (text.empty() ? gone : changed).push_back(r);
        appeared |= !text.empty() && was.empty();
    }
    if (changed.empty() && gone.empty()) return telling;
    std::array<bool, Screen::ROWS> tell{};
    for (int r : changed) tell[r] = true;
    const bool closed = !appeared && std::any_of(gone.begin(), gone.end(), [&](int r) { return owner_[r] != button; });
    if (closed)
        for (int r = 0; r < Screen::ROWS; r++) tell[r] |= !trimmed(now[r]).empty();
    const bool numbersOnly = std::all_of(changed.begin(), changed.end(),
                                         [&](int r) { return shape(trimmed(last_[r])) == shape(trimmed(now[r])); });
    if (toldBy_ == button && numbersOnly)
        for (const auto &[r, line] : told_) tell[r] |= trimmed(now[r]) == line;
    for (int r : changed) owner_[r] = button;
    told_.clear();
    for (int r = 0; r < Screen::ROWS; r++)
        if (tell[r]) {
            telling.push_back(r);
            told_.push_back({r, trimmed(now[r])});
        }
    toldBy_ = button;
    last_ = now;
    return telling;
}
