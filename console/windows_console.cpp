// The console on Windows: a console window through the console API, in
// single-key modes that every way out puts back, or a pipe or file, read
// and written as bytes.
#include "calculator/console_port.hpp"
#include "console/platform.hpp"

#include <cstdio>
#include <cstring>
#include <windows.h>

namespace screenmem {

namespace {

HANDLE input_handle = INVALID_HANDLE_VALUE;
HANDLE output_handle = INVALID_HANDLE_VALUE;

// The console's modes as found, and whether the output is a console too.
// The control handler, on a thread of its own, reads these; they are set
// before it is installed.
bool on_console = false;
bool output_on_console = false;
DWORD saved_input_mode = 0;
DWORD saved_output_mode = 0;

// A character that is not ASCII is one key that is not a digit: never
// its low byte, which could be one (U+0131 would be "1").
constexpr std::uint8_t other_key = 0xff;

void restore_modes()
{
    if (on_console)
        SetConsoleMode(input_handle, saved_input_mode);
    if (output_on_console)
        SetConsoleMode(output_handle, saved_output_mode);
}

// Ctrl-C is a key, as on POSIX; some consoles raise it as an event even
// with processed input off: ignored. Ctrl-Break and closing the window
// end the program as Windows ends it, once the modes are back.
BOOL WINAPI on_console_event(DWORD event)
{
    if (event == CTRL_C_EVENT)
        return TRUE;
    restore_modes();
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

// Keys one at a time, without echo; Ctrl-C as key 3; editing keys as key
// records, not escape sequences. LF goes to the first column of the next
// line, and 8, 32, 8 erases.
void set_single_key_modes()
{
    DWORD input_mode = saved_input_mode &
                       ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
    SetConsoleMode(input_handle, input_mode);
    if (output_on_console)
        SetConsoleMode(output_handle, (saved_output_mode | ENABLE_PROCESSED_OUTPUT) & ~static_cast<DWORD>(DISABLE_NEWLINE_AUTO_RETURN));
}

std::uint8_t key_of(wchar_t character)
{
    if (character == wchar_t{delete_key})
        return key_backspace;
    return character < 128 ? static_cast<std::uint8_t>(character) : other_key;
}

// The system's text of the reason, without its ".\r\n"; a first
// reason on a console whose line the program left unfinished starts a
// line of its own.
void report_error(const char* what, DWORD error, bool& line_started)
{
    char reason[256] = "unknown error";
    DWORD size =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason, sizeof reason, nullptr);
    while (size > 0 && (reason[size - 1] == '\r' || reason[size - 1] == '\n' || reason[size - 1] == '.'))
        reason[--size] = '\0';
    HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    char message[320];
    std::snprintf(message, sizeof message, "%sscreenmem: cannot %s: %s\n", line_started && GetConsoleMode(errors, &mode) ? "\n" : "", what,
                  reason);
    line_started = false;
    DWORD written = 0;
    WriteFile(errors, message, static_cast<DWORD>(std::strlen(message)), &written, nullptr);
}

// Key-down records only, each as often as it repeats, as one byte a key;
// a key without a character (arrows, function keys, Delete, the
// modifiers) enters nothing. Repeats beyond size are dropped.
platform_input read_keys(char* bytes, std::size_t size)
{
    for (;;) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (!ReadConsoleInputW(input_handle, &record, 1, &count))
            return {0, false, static_cast<int>(GetLastError())};
        if (count == 0)
            return {0, false, 0};
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown || record.Event.KeyEvent.uChar.UnicodeChar == 0)
            continue;
        std::uint8_t key = key_of(record.Event.KeyEvent.uChar.UnicodeChar);
        std::size_t repeats = record.Event.KeyEvent.wRepeatCount > 1 ? record.Event.KeyEvent.wRepeatCount : 1;
        std::size_t keys = repeats < size ? repeats : size;
        std::memset(bytes, key, keys);
        return {keys, false, 0};
    }
}

} // namespace

platform_start platform_open()
{
    input_handle = GetStdHandle(STD_INPUT_HANDLE);
    output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    on_console = GetConsoleMode(input_handle, &saved_input_mode) != 0;
    if (!on_console)
        return {input_kind::lines, -1};
    output_on_console = GetConsoleMode(output_handle, &saved_output_mode) != 0;
    SetConsoleCtrlHandler(on_console_event, TRUE);
    set_single_key_modes();
    // Keys typed before the program started go, as on a terminal.
    FlushConsoleInputBuffer(input_handle);
    return {input_kind::console_keys, -1};
}

// A pipe whose writer has closed it fails with "broken pipe": that is the
// end of the input, as a read of 0 bytes is. Any other failure is kept,
// to be reported.
platform_input platform_read(input_kind kind, char* bytes, std::size_t size)
{
    if (kind == input_kind::console_keys)
        return read_keys(bytes, size);
    DWORD read = 0;
    if (ReadFile(input_handle, bytes, static_cast<DWORD>(size), &read, nullptr))
        return {read, false, 0};
    DWORD error = GetLastError();
    return {0, false, error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : static_cast<int>(error)};
}

int platform_write(const char* bytes, std::size_t size)
{
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(output_handle, bytes, static_cast<DWORD>(size), &written, nullptr) || written == 0)
            return static_cast<int>(written == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_WRITE_FAULT : GetLastError());
        bytes += written;
        size -= written;
    }
    return 0;
}

// A failed read says why. A broken pipe (its reader gone: Windows says
// "no data" or "broken", wine "not connected") ends the program quietly
// with status 1, as SIGPIPE does on POSIX; any other failed write says
// why.
int platform_close(input_kind /*kind*/, int status, int read_error, int write_error, bool line_started)
{
    restore_modes();
    if (read_error != 0)
        report_error("read the input", static_cast<DWORD>(read_error), line_started);
    if (write_error == 0)
        return read_error != 0 ? 1 : status;
    auto error = static_cast<DWORD>(write_error);
    if (error != ERROR_NO_DATA && error != ERROR_BROKEN_PIPE && error != ERROR_PIPE_NOT_CONNECTED)
        report_error("write the output", error, line_started);
    return 1;
}

} // namespace screenmem
