// tolvane-shot: the key script syntax, and PNG files that show the cartridge's screen.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "emu.h"
#include "hw.h"
#include "picture.h"
#include "shot.h"

namespace {

using Keys = std::vector<uint16_t>;

// Pixels are three bytes each, row by row from the top with no padding. An image that could not be
// opened stays 0 x 0.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Reads in libpng's two steps: the header first, then the pixels. A failure is recorded and the
// image still returned, so after a failed open the size check in expectShows stops the comparison.
Image readPng(const std::string &path) {
    png_image image{};
    // libpng refuses the structure unless it is zeroed and carries this version.
    image.version = PNG_IMAGE_VERSION;
    Image out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return out;
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) ADD_FAILURE() << path << ": " << image.message;
    return out;
}

// The console's picture of the cartridge's state, as 5-bit red, green, blue per pixel.
std::vector<std::array<int, 3>> expectedFrame(const Cartridge &cart) {
    // Drawn by picture::render from the cartridge's memory, not taken from cart.pixels(), so the
    // pictures are checked against a second rendering.
    std::vector<uint8_t> rgba(picture::BYTES);
    picture::render([&](uint32_t addr) { return cart.peek16(addr); }, rgba.data());
    std::vector<std::array<int, 3>> frame;
    for (size_t i = 0; i < rgba.size(); i += 4) frame.push_back({rgba[i] >> 3, rgba[i + 1] >> 3, rgba[i + 2] >> 3});
    return frame;
}

// Every pixel of the frame is a scale x scale block of its colour (the top 5 bits of each channel).
void expectShows(const Image &image, const std::vector<std::array<int, 3>> &frame, int scale) {
    // The sizes must agree before any pixel is indexed, as the loops below rely on them.
    ASSERT_EQ(image.width, Cartridge::WIDTH * scale);
    ASSERT_EQ(image.height, Cartridge::HEIGHT * scale);
    int mismatches = 0;
    // Gives up after five wrong pixels, as a shifted picture would otherwise report thousands.
    for (int y = 0; y < image.height && mismatches < 5; y++)
        for (int x = 0; x < image.width && mismatches < 5; x++) {
            const uint8_t *got = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            // Integer division finds the source pixel: at scale 3, x of 3, 4 and 5 all map to
            // column 1.
            const auto &want = frame[(y / scale) * Cartridge::WIDTH + x / scale];
            if (got[0] >> 3 != want[0] || got[1] >> 3 != want[1] || got[2] >> 3 != want[2]) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(got[0]) << " " << int(got[1]) << " "
                              << int(got[2]) << ", want 5-bit " << want[0] << " " << want[1] << " " << want[2];
                mismatches++;
            }
        }
}

// Changes one 16-bit colour by rewriting the 32-bit word it shares with its neighbour, which the
// mask keeps. Index 3 uses the word at entry 2 and its upper half (shift 16); index 2 uses the
// lower half.
void setColour(Cartridge &cart, int index, uint16_t colour) {
    const uint32_t at = hw::paletteEntry(index & ~1), shift = index % 2 * 16;
    cart.write32(at, (cart.read32(at) & ~(0xFFFFu << shift)) | uint32_t(colour) << shift);
}

// A path as one word of a shell command, whatever it holds.
std::string shellWord(const std::string &path) {
    // Within single quotes the shell leaves everything alone but the quote itself, so that one
    // closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A folder of the temporary directory for one test, gone with it.
class ScratchDir {
public:
    explicit ScratchDir(const std::string &name)
        : path_(std::filesystem::temp_directory_path() / ("tolvane-shot-" + name + "-" + std::to_string(getpid()))) {
        // The process id keeps concurrent runs apart, but ids come round again, so leftovers are
        // cleared first.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    // A folder that is already gone is no error, which SavesEachShotAfterItsKeys relies on when it
    // removes its own early.
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    // A copy's destructor would delete the folder while the original still uses it.
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace

TEST(ShotScript, Parses) {
    // Parentheses give twelve UPs; braces would make a list of two values.
    Keys upsThenA(12, keypad::UP);
    upsThenA.push_back(keypad::A);
    const struct {
        const char *arg, *name;
        Keys presses;
    } cases[] = {
        {"title:", "title", {}},
        {"answered:UP*12,A", "answered", upsThenA},
        {"m-2:select,Start*2", "m-2", {keypad::SELECT, keypad::START, keypad::START}},
        {"both:A+b*2,l+R+Down", "both", {keypad::A | keypad::B, keypad::A | keypad::B, keypad::L | keypad::R | keypad::DOWN}},
        {"all:RIGHT,LEFT", "all", {keypad::RIGHT, keypad::LEFT}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arg);
        shot::Shot s = shot::parseShot(c.arg);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.presses, c.presses);
    }
}

TEST(ShotScript, RejectsWithTheFaultNamed) {
    const struct {
        const char *arg, *message;
    } cases[] = {
        {"title", "not NAME:KEYS"},   {":A", "bad name"},      {"../x:A", "bad name"},
        {"t:X", "unknown key \"X\""}, {"t:A+", "unknown key"}, {"t:A,,B", "empty step"},
        {"t:A,", "empty step"},       {"t:A*0", "bad count"},  {"t:A*", "bad count"},
        {"t:A*1000", "bad count"},    {"t:A*2x", "bad count"}, {"t:A*-1", "bad count"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arg);
        try {
            shot::parseShot(c.arg);
            // Reached only when parseShot returns without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Coloured glyphs on a coloured backdrop, so that a swapped channel or a shifted block shows.
TEST(ShotPng, ShowsTheFrameScaled) {
    Cartridge cart;
    cart.boot();
    cart.press(keypad::START);
    const uint8_t glyph = cart.read8(hw::glyphTile('A') + 2);  // a set pixel of the glyph A
    // Index 0 is the backdrop, so a zero here would make the second setColour overwrite the first.
    ASSERT_NE(glyph, 0);
    setColour(cart, 0, 0x0C41);
    setColour(cart, glyph, 0x7A07);
    // The core's pixels show the new colours only once a frame is drawn, while expectedFrame reads
    // memory at once.
    cart.runFrames(1);

    const ScratchDir dir("png");
    const std::string path = dir.str() + "/help.png";
    for (int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        shot::writePng(path, shot::toRgb(cart.pixels(), Cartridge::WIDTH, Cartridge::HEIGHT, scale),
                       Cartridge::WIDTH * scale, Cartridge::HEIGHT * scale);
        expectShows(readPng(path), expectedFrame(cart), scale);
    }
}

TEST(ShotTool, SavesEachShotAfterItsKeys) {
    const ScratchDir scratch("tool");
    const std::string dir = scratch.str();
    const std::string tool = shellWord(TOLVANE_SHOT);
    ASSERT_EQ(std::system((tool + " --out " + shellWord(dir) + " --rom " + shellWord(Cartridge::defaultImage()) +
                           " title: menu:START,start,SELECT >/dev/null")
                              .c_str()),
              0);
    Cartridge cart;
    cart.boot();
    // No scale is given on the command line, so the tool must double the picture by itself.
    expectShows(readPng(dir + "/title.png"), expectedFrame(cart), 2);
    for (uint16_t k : {keypad::START, keypad::START, keypad::SELECT}) cart.press(k);
    // Makes sure the keys led to the menu before its picture is compared.
    ASSERT_EQ(cart.screen()[4], "--> start at NT") << cart.screen().dump();
    expectShows(readPng(dir + "/menu.png"), expectedFrame(cart), 2);

    // Clears the first run's pictures. The first script of the next command is valid and the
    // second is not, so a missing t.png shows that the scripts are checked before a shot is saved.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(WEXITSTATUS(std::system((tool + " --out " + shellWord(dir) + " t:A bad:Q 2>/dev/null").c_str())), 2);
    EXPECT_FALSE(std::filesystem::exists(dir + "/t.png")) << "nothing saved after a script error";
}
