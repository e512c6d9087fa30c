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

// "ITEM:BUTTON ..." from `list`, one item a button in the order of `names`, or "" when the counts
// differ.
std::string paired(const std::vector<const keypad::Named *> &names, const char *list) {
    const std::vector<std::string> items = split(list, " ");
    std::string pairs;
    if (items.size() != names.size()) return pairs;
    for (size_t i = 0; i < names.size(); i++) pairs += (i ? " " : "") + items[i] + ":" + names[i]->name;
    return pairs;
}

// The table's rows, or "" after saying on stderr which line of the controls table does not add up.
std::string rows() {
    std::string out;
    for (const controls::Control &control : controls::TABLE) {
        if (control.page == nullptr) continue;
        std::vector<const keypad::Named *> names;
        uint16_t pressed = 0;
        for (const std::string &name : split(control.buttons, " / ")) {
            names.push_back(button(name));
            pressed |= names.back() ? names.back()->bit : 0;
        }
        if (control.kind != controls::BUTTONS || pressed != control.pad ||
            std::find(names.begin(), names.end(), nullptr) != names.end()) {
            fprintf(stderr, "keytable: the line \"%s\" presses other buttons than it names\n", control.buttons);
            return "";
        }
        const std::string keys = paired(names, control.page);
        const std::string pad = control.numbers ? paired(names, control.numbers) : "";
        if (keys.empty() || pad.empty() || control.gamepad == nullptr) {
            fprintf(stderr, "keytable: the line \"%s\" names its buttons, page keys and gamepad buttons differently\n",
                    control.buttons);
            return "";
        }
        out += "      <tr data-keys=\"" + escaped(keys) + "\" data-pad=\"" + escaped(pad) + "\"><td>" +
               escaped(control.buttons) + "</td><td>" + keysCell(control.keys) + "</td><td>" + escaped(control.gamepad) +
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
