// The kept game: the journal of presses in a file of the user's state folder, which one player at
// a time holds.
#pragma once
#include <string>
#include <vector>

#include "journal.h"

namespace term {

class KeptFile : public board::JournalStore {
public:
    enum Opened { KEPT, NOT_KEPT, IN_USE };

    KeptFile() = default;
    KeptFile(const KeptFile &) = delete;
    KeptFile &operator=(const KeptFile &) = delete;
    ~KeptFile();

    // Opens (or makes) the journal in $XDG_STATE_HOME/tolvane, or ~/.local/state/tolvane, and
    // takes the folder's lock, held until the process ends. IN_USE: another player holds it,
    // whose process is `holder()`. NOT_KEPT: it cannot be kept, for `problem()`; the game is
    // played all the same.
    Opened open();
    // The bytes kept now.
    std::vector<uint8_t> read();
    // Empties it for a new game.
    void clear();
    // Renames the journal to journal.bad (the older ones one place on to journal.bad.1 and up,
    // the oldest dropped) and begins an empty one. False where it cannot be moved: it is then
    // left as it is and no longer kept, for `problem()`.
    bool setAside();
    // Keeps no more, for `why`, the journal left as it is.
    void leave(const std::string &why);
    void append(const uint8_t *bytes, size_t size) override;
    void cut(size_t size) override;
    void replace(const uint8_t *bytes, size_t size) override;

    const std::string &path() const { return path_; }
    std::string asidePath() const;
    int holder() const { return holder_; }
    // Why the game is not kept, or empty.
    const std::string &problem() const { return problem_; }

private:
    int openFile(const std::string &name, int flags);
    bool renamed(const std::string &from, const std::string &to);

    int folder_ = -1, lock_ = -1, fd_ = -1;
    int holder_ = 0;
    std::string folderPath_, path_, problem_;
};

}  // namespace term
