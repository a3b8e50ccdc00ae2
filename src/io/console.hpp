// SPDX-License-Identifier: MIT
// How the programs meet the terminal: colours, clearing, and on Windows the
// console window that was opened for the program alone.
#pragma once

namespace kelvash {

// What the environment allows on standard output.
struct ConsoleRules {
    bool clear;    // the screen may be cleared
    bool colours;  // colour sequences are written
};

// NO_COLOR set and not empty turns colours off; a terminal whose TERM is
// "dumb" takes neither colours nor the clear. Redirected output is never
// cleared, and TERM does not matter for it. Either string may be null.
ConsoleRules console_rules(bool stdout_is_terminal, const char* term, const char* no_color);

// The program has a console to itself (Windows, started by a double-click)
// when it is the only process attached to it and both standard input and
// standard output are that console.
bool alone_on_console(unsigned long attached_processes, bool input_is_console,
                      bool output_is_console);

// Whether standard output is a terminal (a console on Windows).
bool stdout_is_terminal();

// On a Windows console, switches on the ANSI sequences. False when the
// output is a console that refuses them, which would show them as text; true
// everywhere else.
bool enable_terminal_colours();

// Call once before any output: applies the rules above to the output and, on
// a Windows console, switches on the ANSI sequences that the messages use. A
// console that refuses them gets no sequence at all: no colour, and the clear
// made through the console's own calls.
void console_prepare();

// Clears the terminal when the rules allow it; redirected output gets
// nothing, so that it starts with the run's own first line.
void console_clear();

// At the end of a run in a console of its own, asks for Enter before the
// window closes, so that the output can be read. Does nothing anywhere else,
// nor where no one sees the console's window (Wine gives a program it starts
// on a Unix terminal a console of its own, with a hidden window).
void console_hold_if_alone();

}  // namespace kelvash
