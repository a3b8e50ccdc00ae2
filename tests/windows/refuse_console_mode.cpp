// SPDX-License-Identifier: MIT
// Linked into a test build of kelvash for Windows: SetConsoleMode always
// fails, as on a console that cannot switch on virtual-terminal processing
// (Windows before 10, some hosts). The program calls it through the import
// pointer __imp_SetConsoleMode; this object defines that pointer, so the
// link takes it instead of kernel32's.
extern "C" {

using SetConsoleModeCall = int(__stdcall*)(void* console, unsigned long mode);

static int __stdcall refuse_console_mode(void* /*console*/, unsigned long /*mode*/)
{
    return 0;
}

SetConsoleModeCall __imp_SetConsoleMode = refuse_console_mode;
}
