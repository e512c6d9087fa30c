// tolvane-shot: boots the cartridge image in the mGBA core, presses keys and saves frames as PNG.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "emu.h"
#include "shot.h"

namespace {

// parse reads the scale as a single digit, so MAX_SCALE can be at most 9 without changing it.
constexpr int DEFAULT_SCALE = 2, MAX_SCALE = 8;

void usage(FILE *to) {
    std::fprintf(to,
                 "usage: tolvane-shot [--rom IMAGE.gba] [--out DIR] [--scale N] NAME:KEYS...\n"
                 "Boots the image (its .elf beside it) and, for each NAME:KEYS in turn, presses the\n"
                 "keys and saves the frame as DIR/NAME.png, scaled N times (1 to %d, default %d).\n"
                 "KEYS: steps joined by ',', each a key or keys held together joined by '+', with an\n"
                 "optional *COUNT; empty for the frame as it is. Keys: A B L R START SELECT UP DOWN\n"
                 "LEFT RIGHT.\n"
                 "example: tolvane-shot --out docs title: help:START main:START answered:UP*12,A\n"
                 "default image: %s\n",
                 MAX_SCALE, DEFAULT_SCALE, Cartridge::defaultImage().c_str());
}

struct Options {
    std::string rom = Cartridge::defaultImage(), out = ".";
    int scale = DEFAULT_SCALE;
    std::vector<shot::Shot> shots;
};

// Reports each mistake it finds as std::invalid_argument, which main answers with the usage text
// and exit status 2.
Options parse(int argc, char **argv) {
    Options options;
    std::set<std::string> names;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // Captures `i` by reference and moves it on, so the loop does not take the value for a
        // further argument. The value is taken as it is, even if it starts with dashes.
        auto value = [&]() -> std::string {
            if (i + 1 == argc) throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--rom") {
            options.rom = value();
        } else if (arg == "--out") {
            options.out = value();
        } else if (arg == "--scale") {
            std::string n = value();
            // 0 stands for a bad scale: "4" gives 4, while "9", "04" and an empty value give 0 and
            // are refused.
            options.scale = n.size() == 1 && n[0] >= '1' && n[0] <= '0' + MAX_SCALE ? n[0] - '0' : 0;
            if (!options.scale) throw std::invalid_argument("--scale takes 1 to " + std::to_string(MAX_SCALE));
        } else if (arg.rfind("--", 0) == 0) {
            // Only a double dash marks an option; an argument with a single dash goes to
            // parseShot, whose names may start with one.
            throw std::invalid_argument("unknown option " + arg);
        } else {
            options.shots.push_back(shot::parseShot(arg));
            // Equal names would write the same file, the later shot replacing the earlier.
            if (!names.insert(options.shots.back().name).second)
                throw std::invalid_argument("two shots named " + options.shots.back().name);
        }
    }
    if (options.shots.empty()) throw std::invalid_argument("no NAME:KEYS given");
    return options;
}

}  // namespace

int main(int argc, char **argv) {
    // Looked for ahead of parsing, so help is given even when other arguments are wrong.
    for (int i = 1; i < argc; i++)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            usage(stdout);
            return 0;
        }
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const std::invalid_argument &e) {
        std::fprintf(stderr, "tolvane-shot: %s\n", e.what());
        usage(stderr);
        return 2;
    }
    try {
        // Opened only to find out whether it can be read, so that a missing image gets a message
        // naming the make target before the core is started.
        if (FILE *image = std::fopen(options.rom.c_str(), "rb"))
            std::fclose(image);
        else
            throw std::runtime_error("cannot read " + options.rom + " (make rom builds it)");
        // A folder that already exists is no error, and missing parents are made too.
        std::filesystem::create_directories(options.out);
        Cartridge cart(options.rom);
        cart.boot();
        // The size of the scaled picture; it must use the same scale as toRgb below, because the
        // PNG writer works out its row starts from this width.
        const int width = Cartridge::WIDTH * options.scale, height = Cartridge::HEIGHT * options.scale;
        // One cartridge serves all the shots, so each carries on where the last one stopped: in
        // "title: help:START main:START", main is two presses after the boot. Changing the order
        // changes the pictures.
        for (const shot::Shot &s : options.shots) {
            for (uint16_t keys : s.presses) cart.press(keys);
            std::string path = options.out + "/" + s.name + ".png";
            shot::writePng(path, shot::toRgb(cart.pixels(), Cartridge::WIDTH, Cartridge::HEIGHT, options.scale),
                           width, height);
            std::printf("%s (%dx%d)\n", path.c_str(), width, height);
        }
        // A frame from a run the core found fault with is not one to publish.
        for (const std::string &error : cart.errors()) std::fprintf(stderr, "tolvane-shot: core: %s\n", error.c_str());
        // Checked after the last shot, when the files are already written; the exit status of 1 is
        // what tells a calling script not to use them.
        if (!cart.errors().empty()) return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tolvane-shot: %s\n", e.what());
        return 1;
    }
    return 0;
}
