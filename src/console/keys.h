// Key decoding: terminal key bytes and escape sequences to PC key codes.
#pragma once

/// One key: its character code, or code 0 and the PC scan code.
struct Key {
    int  Code = 0;
    int  Scan = 0;
    bool Break = false;       // Ctrl-C came instead of a key
    bool NoKeyboard = false;  // no terminal to read from, or its input ended
};

/// Reads one key from the terminal, skipping sequences it does not know.
Key ReadKey();
