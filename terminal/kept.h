// The kept game: the journal of presses in a file of the user's state folder, locked while one
// player plays it.
#pragma once
#include <string>
#include <vector>

#include "journal.h"

namespace term {

class KeptFile : public board::JournalStore {
public:
    enum Opened { KEPT, NOT_KEPT, IN_USE };

    // Opens (or makes) the journal in $XDG_STATE_HOME/tolvane, or ~/.local/state/tolvane.
    // IN_USE: another player holds it, whose process is `holder()`. NOT_KEPT: it cannot be
    // kept, for `problem()`; the game is played all the same.
    Opened open();
    // The bytes kept now.
    std::vector<uint8_t> read();
    // Empties it for a new game; where the bytes are no journal of this player, a copy goes to
    // `aside` first (empty: none).
    void clear(const std::string &aside = "");
    void append(const uint8_t *bytes, size_t size) override;
    void cut(size_t size) override;
    void replace(const uint8_t *bytes, size_t size) override;

    const std::string &path() const { return path_; }
    int holder() const { return holder_; }
    // Why the game is not kept, or empty.
    const std::string &problem() const { return problem_; }

private:
    void fail(const std::string &what);

    int fd_ = -1;
    int holder_ = 0;
    std::string path_, problem_;
};

}  // namespace term
