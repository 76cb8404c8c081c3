#pragma once
// The command-line tool's console: how its UTF-8 text reaches the person at it, and how
// it behaves in a console of its own.
#include <cstdio>
#include <string_view>

// MinGW's C++ library formats as C99 does (%zu, %lld), not as the Windows runtime would.
#if defined(__MINGW32__)
#define KITLOOM_PRINTF_FORMAT(formatAt, argumentsAt) __attribute__((format(gnu_printf, formatAt, argumentsAt)))
#elif defined(__GNUC__)
#define KITLOOM_PRINTF_FORMAT(formatAt, argumentsAt) __attribute__((format(printf, formatAt, argumentsAt)))
#else
#define KITLOOM_PRINTF_FORMAT(formatAt, argumentsAt)
#endif

namespace kitloom::platform {

// Writes UTF-8 text to a stream. A Windows console gets it as UTF-16, so every character
// shows as meant whatever the console's code page (437 or 850 would show "équipe" as
// "Ã©quipe"); a file, a pipe or any terminal elsewhere gets the UTF-8 bytes themselves.
void WriteText(std::FILE* stream, std::string_view text);

// printf's formatting, written through WriteText.
void Print(std::FILE* stream, const char* format, ...) KITLOOM_PRINTF_FORMAT(2, 3);

// True when the program is alone in a console made for it, as Windows makes one for a
// command-line program started from Explorer: that console closes when the program ends.
// False at a command prompt, where the shell shares the console, and where there is none.
bool OwnsFreshConsole();

// Waits until a key is pressed at the program's console; returns at once without one.
void WaitForKey();

} // namespace kitloom::platform
