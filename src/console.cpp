#include "console.hpp"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#else
#include <unistd.h>
#endif

namespace kelvash {

namespace {

bool stdout_is_terminal = false;

// Large enough for the longest run, so redirected output is a single write.
char stdout_buffer[1 << 15];

bool detect_terminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

void enable_colours()
{
#ifdef _WIN32
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode) != 0) {
        SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
#endif
}

}  // namespace

void console_prepare()
{
    stdout_is_terminal = detect_terminal();
    if (stdout_is_terminal) {
        enable_colours();
    } else {
        std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
    }
}

void console_clear()
{
    if (stdout_is_terminal) {
        // Home, erase the screen, erase the scroll-back.
        std::fputs("\33[H\33[2J\33[3J", stdout);
    }
}

}  // namespace kelvash
