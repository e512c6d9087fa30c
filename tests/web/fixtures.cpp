// web-fixtures: prints, as JSON, the journey the web page's tests play (tests/support/journey.h) with
// the rows each step must leave, and the cartridge's picture (RGBA, base64) at the steps that
// compare pictures, taken from the image in the emulator core; or seeded random presses of one
// button each, played on the PC board, with the rows after each and the board's picture after
// every EVERY-th.
//
//   web-fixtures [IMAGE]     IMAGE: a .gba with its .elf beside it (default: this build's)
//   web-fixtures --random SEED COUNT EVERY
#include <cstdio>
#include <exception>
#include <random>
#include <string>

#include "emu.h"
#include "journey.h"
#include "keyscript.h"
#include "start.h"
#include "view.h"

namespace {

std::string quoted(const std::string &text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string base64(const uint8_t *bytes, size_t size) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < size; i += 3) {
        uint32_t n = bytes[i] << 16 | (i + 1 < size ? bytes[i + 1] << 8 : 0) | (i + 2 < size ? bytes[i + 2] : 0);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < size ? digits[n >> 6 & 63] : '=';
        out += i + 2 < size ? digits[n & 63] : '=';
    }
    return out;
}

// The core's frame as RGBA bytes, alpha 255.
std::string framePicture(const Cartridge &cart) {
    std::string rgba(Cartridge::WIDTH * Cartridge::HEIGHT * 4, '\0');
    for (int i = 0; i < Cartridge::WIDTH * Cartridge::HEIGHT; i++) {
        const uint32_t p = cart.pixels()[i];
        rgba[4 * i] = static_cast<char>(p);
        rgba[4 * i + 1] = static_cast<char>(p >> 8);
        rgba[4 * i + 2] = static_cast<char>(p >> 16);
        rgba[4 * i + 3] = static_cast<char>(255);
    }
    return base64(reinterpret_cast<const uint8_t *>(rgba.data()), rgba.size());
}

std::string rowsJson(const Screen &screen) {
    std::string out = "[";
    for (int r = 0; r < Screen::ROWS; r++) out += (r ? ", " : "") + quoted(screen[r].c_str());
    return out + "]";
}

class RandomPresses : public board::Presses {
public:
    RandomPresses(uint32_t seed, int count, int every) : random_(seed), count_(count), every_(every) {}
    std::string out = "[";

private:
    void next() override {
        if (done_ > 0) record();
        if (done_ == count_) throw ScriptEnd{};
        static const char *const buttons[] = {"A", "B", "SELECT", "START", "RIGHT", "LEFT", "UP", "DOWN", "R", "L"};
        name_ = buttons[std::uniform_int_distribution<int>(0, 9)(random_)];
        present(shot::parseShot(std::string("press:") + name_).presses.at(0));
        done_++;
    }

    void record() {
        out += std::string(done_ > 1 ? ",\n" : "\n") + "{\"keys\": " + quoted(name_) + ", \"rows\": " + rowsJson(boardScreen());
        if (done_ % every_ == 0) {
            std::string rgba(picture::BYTES, '\0');
            boardPicture(reinterpret_cast<uint8_t *>(rgba.data()));
            out += ", \"picture\": \"" + base64(reinterpret_cast<const uint8_t *>(rgba.data()), rgba.size()) + "\"";
        }
        out += "}";
    }

    std::mt19937 random_;
    int count_, every_, done_ = 0;
    const char *name_ = "";
};

int randomPresses(uint32_t seed, int count, int every) {
    RandomPresses presses(seed, count, every < 1 ? 1 : every);
    board::runGame(presses);
    std::fputs((presses.out + "\n]\n").c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    try {
        if (argc == 5 && std::string(argv[1]) == "--random")
            return randomPresses(std::stoul(argv[2]), std::stoi(argv[3]), std::stoi(argv[4]));
        Cartridge cart(argc > 1 ? argv[1] : Cartridge::defaultImage());
        cart.boot();
        std::string out = "[\n";
        bool first = true;
        for (const JourneyStep &step : journey()) {
            for (uint16_t keys : step.presses()) cart.press(keys);
            out += first ? "" : ",\n";
            first = false;
            out += "{\"what\": " + quoted(step.what) + ", \"keys\": " + quoted(step.keys) + ", \"rows\": [";
            for (int r = 0; r < Screen::ROWS; r++) {
                auto row = step.rows.find(r);
                out += r ? ", " : "";
                out += row != step.rows.end() ? quoted(row->second) : step.wholeScreen ? "\"\"" : "null";
            }
            out += "]";
            if (step.picture) out += ", \"picture\": \"" + framePicture(cart) + "\"";
            out += "}";
        }
        std::fputs((out + "\n]\n").c_str(), stdout);
        if (!cart.errors().empty()) std::fprintf(stderr, "web-fixtures: the core logged: %s\n", cart.errors().front().c_str());
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "web-fixtures: %s\n", e.what());
        return 1;
    }
}
