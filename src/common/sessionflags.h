#pragma once

namespace cb {

// Program-wide flags shared by every game window, used by one window at a time.
struct SessionFlags {
    // True while a person drives the game windows: wrong-side clicks and illegal moves are
    // reported, saving warns about missing information and closing asks to save. False while
    // an import drives a game window.
    bool interactive = true;
    // The verdict on the last move handed to the rules engine: 0 when it was refused,
    // non-zero when it was played. The imports clear it before each move and read it after.
    int moveMade = 0;
    // The shared interrupt flag: raised by Escape in the Statistics window and by the Interrupt
    // button of the scan status window, which clears it when it opens. A long operation that
    // honours it stops at its next check.
    bool interrupted = false;
};

} // namespace cb
