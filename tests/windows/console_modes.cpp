// Runs a program in this console and prints the console's modes before
// and after it, and its exit status, so that a test can see that the
// program gave the console back as it found it.
// Usage: console_modes PROGRAM
#include <cstdio>
#include <windows.h>

namespace {

void print_modes(const char* when)
{
    DWORD input_mode = 0, output_mode = 0;
    GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &input_mode);
    GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &output_mode);
    std::printf("\nmodes %s: input %lx output %lx\n", when, static_cast<unsigned long>(input_mode),
                static_cast<unsigned long>(output_mode));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    print_modes("before");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(argv[1], nullptr, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 3;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    print_modes("after");
    std::printf("status %lu\n", static_cast<unsigned long>(status));
    return 0;
}
