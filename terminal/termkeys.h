// Turns the bytes a terminal sends into console key presses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "controls.h"
#include "keypad.h"

namespace term {

struct KeyEvent {
    controls::Kind kind;
    uint16_t buttons;  // with BUTTONS
    bool operator==(const KeyEvent &o) const { return kind == o.kind && buttons == o.buttons; }
};

// Keys are plain bytes, the arrows' escape sequences and the keys of the progressive keyboard
// protocol (only presses: its repeats and releases are ignored). Every other escape sequence,
// control string and mouse report is consumed whole, however the reads split it, up to a bound:
// no input leaves the decoder deaf for more than SEQUENCE_LIMIT bytes, or after a pause.
class KeyDecoder {
public:
    // An escape sequence or control string is dropped once this many bytes follow its introducer,
    // and what follows is keys again.
    static constexpr int SEQUENCE_LIMIT = 256;

    // What the terminal has said about itself.
    struct Replies {
        bool keyboardFlags = false;     // the progressive keyboard protocol's flags: it knows the protocol
        bool deviceAttributes = false;  // its primary device attributes
    };

    std::vector<KeyEvent> feed(const char *bytes, std::size_t count);
    // True while the bytes so far begin a sequence (or are a lone Esc).
    bool waiting() const { return state_ != GROUND; }
    // No byte has come for a while: a lone Esc was the Esc key, and a sequence begun is dropped.
    void timeOut() { state_ = GROUND; }
    // The replies read since the last call.
    Replies takeReplies();

private:
    enum State { GROUND, ESCAPE, ESCAPE_INTERMEDIATE, CSI, CSI_LINUX, SS3, MOUSE, STRING, STRING_ESCAPE };
    // Longer parameters belong to no key and no reply the player asks for.
    static constexpr int PARAMETERS = 32;

    void step(unsigned char c, std::vector<KeyEvent> &events);
    void ground(unsigned char c, std::vector<KeyEvent> &events);
    void startEscape(unsigned char c, std::vector<KeyEvent> &events);
    void finish(unsigned char final, std::vector<KeyEvent> &events);

    State state_ = GROUND;
    int length_ = 0;  // the parameters' bytes so far, or a mouse report's
    int body_ = 0;    // bytes of the sequence or string so far
    char parameters_[PARAMETERS] = {};
    Replies replies_;
};

// Plain mode's keys by name: the letters and words of the controls table ("x", "up", "start").
// False for a word that names no key.
bool wordKey(const std::string &word, KeyEvent &event);
// Those names, one space between each two.
std::string keyWords();

}  // namespace term
