// tolvane-journals: writes the journals of the kept games that the benches resume, a whole game,
// 100,000 random presses and 100,000 hints, as FOLDER/whole.journal, FOLDER/random.journal and
// FOLDER/hints.journal.
//
//   tolvane-journals FOLDER
#include <cstdio>
#include <string>

#include "games.h"
#include "resume.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolvane-journals FOLDER\n");
        return 2;
    }
    const struct {
        const char *name;
        std::vector<uint16_t> keys;
    } games[] = {{"whole", games::wholeGame()}, {"random", games::randomTaps(100000)},
                   {"hints", games::hints(100000)}};
    for (const auto &game : games) {
        const std::vector<uint8_t> journal = keptJournal(game.keys);
        const std::string path = std::string(argv[1]) + "/" + game.name + ".journal";
        std::FILE *out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(journal.data(), 1, journal.size(), out) != journal.size() || std::fclose(out) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
