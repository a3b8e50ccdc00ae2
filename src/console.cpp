// SPDX-License-Identifier: MIT
#include "console.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output.hpp"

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

bool clear_allowed = false;

#ifdef _WIN32
bool is_console(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
           GetConsoleMode(handle, &mode) != 0;
}

// Whether a person sees the console: its window is shown, or it is the
// stand-in window of a console that Windows Terminal draws, which is never
// shown itself. Wine's console on a Unix terminal has a hidden window of its
// own. user32 is loaded for this question only, so that a run needs no more
// than kernel32 otherwise.
bool console_window_seen()
{
    HWND window = GetConsoleWindow();
    HMODULE user32 = window != nullptr ? LoadLibraryA("user32.dll") : nullptr;
    if (user32 == nullptr) {
        return false;
    }
    using IsVisible = BOOL(WINAPI*)(HWND);
    using ClassName = int(WINAPI*)(HWND, LPSTR, int);
    // Through void (*)(), which converts to any function type without warning.
    const auto is_visible = reinterpret_cast<IsVisible>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "IsWindowVisible")));
    const auto class_name = reinterpret_cast<ClassName>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetClassNameA")));
    char name[32] = {};
    const bool seen = (is_visible != nullptr && is_visible(window) != 0) ||
                      (class_name != nullptr && class_name(window, name, sizeof name) > 0 &&
                       std::strcmp(name, "PseudoConsoleWindow") == 0);
    FreeLibrary(user32);
    return seen;
}
#endif

}  // namespace

bool stdout_is_terminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

void enable_terminal_colours()
{
#ifdef _WIN32
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode) != 0) {
        SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
#endif
}

ConsoleRules console_rules(bool stdout_is_terminal, const char* term, const char* no_color)
{
    const bool dumb = stdout_is_terminal && term != nullptr && std::strcmp(term, "dumb") == 0;
    const bool no_colour = no_color != nullptr && no_color[0] != '\0';
    return {stdout_is_terminal && !dumb, !dumb && !no_colour};
}

bool alone_on_console(unsigned long attached_processes, bool input_is_console,
                      bool output_is_console)
{
    return attached_processes == 1 && input_is_console && output_is_console;
}

void console_prepare()
{
    const bool terminal = stdout_is_terminal();
    const ConsoleRules rules =
        console_rules(terminal, std::getenv("TERM"), std::getenv("NO_COLOR"));
    clear_allowed = rules.clear;
    output_colours(rules.colours);
    if (terminal) {
        enable_terminal_colours();
    }
}

void console_clear()
{
    if (clear_allowed) {
        // Home, erase the screen, erase the scroll-back.
        put("\33[H\33[2J\33[3J");
    }
}

void console_hold_if_alone()
{
#ifdef _WIN32
    DWORD processes[2];
    const DWORD attached = GetConsoleProcessList(processes, 2);
    if (!alone_on_console(attached, is_console(STD_INPUT_HANDLE), is_console(STD_OUTPUT_HANDLE)) ||
        !console_window_seen()) {
        return;
    }
    if (output_last_byte() != '\n' && output_last_byte() != 0) {
        put("\n");
    }
    put("Press Enter to close this window.");
    output_flush();
    std::fflush(stdout);
    int c = 0;
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
#endif
}

}  // namespace kelvash
