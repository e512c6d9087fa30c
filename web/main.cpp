// The game in a web page: Main on the simulated board, presses from the page, and the picture and
// the rows handed to the page whenever the game waits for a key; the page keeps the journal of the
// presses, and the game continues from it at the next start.
#include <emscripten.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "keypad.h"
#include "presses.h"
#include "start.h"
#include "telling.h"
#include "view.h"

namespace {

#ifdef EM_JS_DEPS
EM_JS_DEPS(page, "$UTF8ToString");
#endif

// Tells the page the buttons' names, joined by ','; a press is then the index of its name.
EM_JS(void, page_buttons, (const char *names), { Module.page.buttons(UTF8ToString(names)); });
// The next press the page holds, or -1 when it holds none.
EM_JS(int, page_take, (), { return Module.page.take(); });
// The picture (RGBA) and the rows (each ended by a line feed), copied by the page at once.
// What the press told (telling.h), its rows joined by line feeds, or nothing when it told nothing.
EM_JS(void, page_show, (const uint8_t *rgba, int rgbaBytes, const char *rows, int rowBytes, const char *told), {
    Module.page.show(HEAPU8.subarray(rgba, rgba + rgbaBytes), HEAPU8.subarray(rows, rows + rowBytes),
                     told ? UTF8ToString(told) : null);
});
// Suspends the game until the page has a press, and returns it.
EM_ASYNC_JS(int, page_wait, (), { return await Module.page.wait(); });
// Says how far a long replay has come, and lets the browser draw it.
EM_ASYNC_JS(void, page_resuming, (double done, double total), { await Module.page.resuming(done, total); });

// The journal the page keeps: its bytes as kept, what the game found in them, and each change, written
// to the browser's storage in order; keep_flush suspends the game until all are on disk.
EM_JS(int, keep_size, (), { return Module.keep.bytes.length; });
EM_JS(void, keep_read, (uint8_t *into), { HEAPU8.set(Module.keep.bytes, into); });
EM_JS(void, keep_found, (const char *reading), { Module.keep.found(UTF8ToString(reading)); });
EM_JS(void, keep_append, (const uint8_t *bytes, int size), { Module.keep.append(HEAPU8.subarray(bytes, bytes + size)); });
EM_JS(void, keep_cut, (int size), { Module.keep.cut(size); });
EM_JS(void, keep_replace, (const uint8_t *bytes, int size), { Module.keep.replace(HEAPU8.subarray(bytes, bytes + size)); });
EM_ASYNC_JS(void, keep_flush, (), { await Module.keep.flush(); });

class PageStore : public board::JournalStore {
public:
    void append(const uint8_t *bytes, size_t size) override { keep_append(bytes, static_cast<int>(size)); }
    void cut(size_t size) override { keep_cut(static_cast<int>(size)); }
    void replace(const uint8_t *bytes, size_t size) override { keep_replace(bytes, static_cast<int>(size)); }
};

const char *named(board::Reading reading) {
    switch (reading) {
    case board::Reading::NEW: return "new";
    case board::Reading::RESUMED: return "resumed";
    case board::Reading::DAMAGED: return "damaged";
    case board::Reading::OTHER_FORMAT: return "other format";
    }
    return "damaged";
}

// With no press waiting, the page is shown the screen once the presses before it are kept, and the
// game sleeps until one comes.
class PageKeys : public board::Presses {
private:
    // A replay past this many milliseconds says how far it has come, every TELL_EVERY at most.
    static constexpr double TELL_AFTER = 300, TELL_EVERY = 50;

    void resuming(size_t done, size_t total) override {
        const double now = emscripten_get_now();
        if (now - started_ < TELL_AFTER || now - told_ < TELL_EVERY) return;
        page_resuming(static_cast<double>(done), static_cast<double>(total));
        told_ = emscripten_get_now();
    }

    void next() override {
        for (;;) {
            int press = page_take();
            if (press < 0) {
                keep_flush();
                press = page_take();
            }
            if (press < 0) {
                show();
                press = page_wait();
            }
            // A number from the page that names no button is no press.
            if (press >= 0 && press < static_cast<int>(std::size(keypad::NAMES))) {
                present(keypad::NAMES[press].bit);
                last_ = keypad::NAMES[press].bit;
                return;
            }
        }
    }

    // Not inlined into next(), whose waiting ASYNCIFY instruments.
    __attribute__((noinline)) void show() {
        boardPicture(pixels_);
        const Screen screen = boardScreen();
        std::string rows, told;
        for (const std::string &row : screen.rows) rows += row + '\n';
        const uint32_t telling = teller_.tell(screen, last_);
        for (int r = 0; r < Screen::ROWS; r++) {
            if (!Teller::telling(telling, r)) continue;
            const std::string &row = screen[r];
            if (!told.empty()) told += '\n';
            told += row.substr(row.find_first_not_of(' '));
        }
        page_show(pixels_, picture::BYTES, rows.data(), static_cast<int>(rows.size()), telling ? told.c_str() : nullptr);
    }

    uint8_t pixels_[picture::BYTES];
    Teller teller_;
    uint16_t last_ = 0;
    const double started_ = emscripten_get_now();
    double told_ = 0;
};

PageKeys keys;
PageStore store;

}  // namespace

int main() {
    std::string names;
    for (const auto &button : keypad::NAMES) names += (names.empty() ? "" : ",") + std::string(button.name);
    page_buttons(names.c_str());
    std::vector<uint8_t> kept(static_cast<size_t>(keep_size()));
    keep_read(kept.data());
    board::Reading reading = keys.keep(store, kept.data(), kept.size());
    keep_found(named(reading));
    // The page has dropped what it could not read: a new journal.
    if (reading == board::Reading::DAMAGED || reading == board::Reading::OTHER_FORMAT) keys.keep(store, nullptr, 0);
    board::runGame(keys);
}
