// Turns the bytes a terminal sends into console key presses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "controls.h"
#include "keypad.h"

namespace term {

struct KeyEvent {
    controls::Kind kind;
    uint16_t buttons;  // with BUTTONS
    bool operator==(const KeyEvent &o) const { return kind == o.kind && buttons == o.buttons; }
};

// Keys are plain bytes and the arrows' escape sequences. Every other escape sequence, control
// string and mouse report is consumed whole, of any length and however the reads split it.
class KeyDecoder {
public:
    std::vector<KeyEvent> feed(const char *bytes, std::size_t count);
    // True while the last byte was an Esc that nothing has followed yet.
    bool escapeWaiting() const { return state_ == ESCAPE && !escapeAlone_; }
    // Nothing followed the Esc at once, so it was a key of its own: a byte that does not
    // start a sequence is then a key again, not Alt with it.
    void escapeTimedOut() { escapeAlone_ = state_ == ESCAPE; }

private:
    enum State { GROUND, ESCAPE, ESCAPE_INTERMEDIATE, CSI, CSI_LINUX, SS3, MOUSE, STRING, STRING_ESCAPE };

    void step(unsigned char c, std::vector<KeyEvent> &events);
    void ground(unsigned char c, std::vector<KeyEvent> &events);
    void startEscape(unsigned char c, std::vector<KeyEvent> &events);

    State state_ = GROUND;
    bool escapeAlone_ = false;
    bool firstByte_ = false;  // nothing yet after Esc [
    bool arrowForm_ = false;  // parameters so far are digits and ';' only
    int mouseLeft_ = 0;
};

}  // namespace term
