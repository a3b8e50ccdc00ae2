// SPDX-License-Identifier: MIT
#include "io/console.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/output.hpp"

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
// The output is a Windows console that shows ANSI sequences as text: it is
// cleared through the console's own calls instead.
bool clear_by_console = false;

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

// Switches on virtual-terminal processing on a Windows console. False when
// the output is a console that refuses it (Windows before 10, some hosts),
// which would print every sequence as text; true everywhere else, a handle
// that is no console included, whose bytes go on as written.
bool enable_terminal_colours()
{
#ifdef _WIN32
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out == INVALID_HANDLE_VALUE || out == nullptr || GetConsoleMode(out, &mode) == 0) {
        return true;
    }
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
#else
    return true;
#endif
}

namespace {

// Blanks the whole screen buffer, scroll-back included, in its current
// colours and puts the cursor home, as cls does on a console without
// virtual-terminal processing. What is already in the output buffer goes
// out first, so that it stays before the clear.
void clear_console()
{
#ifdef _WIN32
    output_flush();
    std::fflush(stdout);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out, &info) == 0) {
        return;
    }
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD home = {0, 0};
    DWORD written = 0;
    FillConsoleOutputCharacterA(out, ' ', cells, home, &written);
    FillConsoleOutputAttribute(out, info.wAttributes, cells, home, &written);
    SetConsoleCursorPosition(out, home);
#endif
}

// TERM=dumb, compared by hand: a call to strcmp would be one more symbol for
// the dynamic loader to look up at every start.
bool is_dumb(const char* term)
{
    constexpr char dumb[] = "dumb";
    for (std::size_t i = 0; i < sizeof dumb; ++i) {
        if (term[i] != dumb[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

ConsoleRules console_rules(bool stdout_is_terminal, const char* term, const char* no_color)
{
    const bool dumb = stdout_is_terminal && term != nullptr && is_dumb(term);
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
    const bool sequences = !terminal || enable_terminal_colours();
    clear_allowed = rules.clear && sequences;
    clear_by_console = rules.clear && !sequences;
    output_colours(rules.colours && sequences);
}

void console_clear()
{
    if (clear_allowed) {
        // Home, erase the screen, erase the scroll-back.
        put("\33[H\33[2J\33[3J");
    } else if (clear_by_console) {
        clear_console();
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
