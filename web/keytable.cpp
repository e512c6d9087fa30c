// Writes the page (index.html) from its template with the key table's rows, made from the
// controls table: each row names the keys that a browser reports, the gamepad's buttons and the
// console buttons they press.
//
//     keytable TEMPLATE OUT     (run by node at build time)
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "controls.h"
#include "keypad.h"

namespace {

const char MARK[] = "<!-- the rows of the controls table -->";

std::vector<std::string> split(const std::string &text, const std::string &by) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(by, from)) != std::string::npos; from = at + by.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

std::string escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

const keypad::Named *button(const std::string &name) {
    for (const keypad::Named &named : keypad::NAMES)
        if (strcasecmp(named.name, name.c_str()) == 0) return &named;
    return nullptr;
}

// A key's name in <kbd>; words such as "arrow keys" stay text.
std::string keysCell(const std::string &keys) {
    std::string out;
    for (const std::string &key : split(keys, " / ")) {
        if (!out.empty()) out += " / ";
        out += key.find(' ') == std::string::npos ? "<kbd>" + escaped(key) + "</kbd>" : escaped(key);
    }
    return out;
}

// "KEY:BUTTON ..." (or, with `numbers`, "NUMBER:BUTTON ..."), a page key for each of `names` in their
// order, or "" when the page's keys and the buttons do not pair up.
std::string paired(const std::vector<const keypad::Named *> &names, const controls::Page &page, bool numbers) {
    const size_t most = std::size(page.keys);
    if (names.size() > most || (names.size() < most && page.keys[names.size()].key != nullptr)) return "";
    std::string pairs;
    for (size_t i = 0; i < names.size(); i++) {
        const controls::PageKey &key = page.keys[i];
        if (key.key == nullptr || key.number < 0) return "";
        pairs += (i ? " " : "") + (numbers ? std::to_string(key.number) : std::string(key.key)) + ":" + names[i]->name;
    }
    return pairs;
}

// The table's rows, or "" after saying on stderr which line of the controls table does not add up.
std::string rows() {
    std::string out;
    for (const controls::Control &control : controls::TABLE) {
        if (control.page.gamepad == nullptr) continue;
        std::vector<const keypad::Named *> names;
        uint16_t pressed = 0;
        for (const std::string &name : split(control.buttons, " / ")) {
            names.push_back(button(name));
            pressed |= names.back() ? names.back()->bit : 0;
        }
        if (control.typed.kind != controls::BUTTONS || pressed != control.typed.pad ||
            std::find(names.begin(), names.end(), nullptr) != names.end()) {
            fprintf(stderr, "keytable: the line \"%s\" presses other buttons than it names\n", control.buttons);
            return "";
        }
        const std::string keys = paired(names, control.page, false), pad = paired(names, control.page, true);
        if (keys.empty()) {
            fprintf(stderr, "keytable: the line \"%s\" names its buttons, page keys and gamepad buttons differently\n",
                    control.buttons);
            return "";
        }
        out += "      <tr data-keys=\"" + escaped(keys) + "\" data-pad=\"" + escaped(pad) + "\"><td>" +
               escaped(control.buttons) + "</td><td>" + keysCell(control.keys) + "</td><td>" + escaped(control.page.gamepad) +
               "</td><td>" + escaped(control.action) + "</td></tr>\n";
    }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: keytable TEMPLATE OUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream page;
    page << in.rdbuf();
    std::string text = page.str();
    const size_t at = text.find(MARK);
    if (!in || at == std::string::npos) {
        fprintf(stderr, "keytable: %s has no line \"%s\"\n", argv[1], MARK);
        return 1;
    }
    const std::string table = rows();
    if (table.empty()) return 1;
    const size_t start = text.rfind('\n', at) + 1, end = text.find('\n', at) + 1;
    text.replace(start, end - start, table);
    std::ofstream out(argv[2], std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        fprintf(stderr, "keytable: cannot write %s\n", argv[2]);
        return 1;
    }
}
