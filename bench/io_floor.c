/* The least a batch through a pipe can cost: the program's own system calls
   replayed, its output already in memory. The script (SCRIPT_HEADER, made
   by bench/run from strace of the program on the same input) lists the
   program's reads of standard input, each asking for 4096 bytes, and its
   writes to standard output with their sizes, in the order it made them;
   the output (OUTPUT_FILE) is built into the executable, so that nothing is
   read or allocated while the floor runs. bench/run checks that it writes
   the same bytes as the program. */
#include <unistd.h>

#include SCRIPT_HEADER

#define STRINGIFY(x) #x
#define PATH(x) STRINGIFY(x)
/* clang-format off */
__asm__(".section .rodata\n"
        ".global floor_output\n"
        "floor_output:\n"
        ".incbin \"" PATH(OUTPUT_FILE) "\"\n"
        ".global floor_output_end\n"
        "floor_output_end:\n"
        ".previous\n");
/* clang-format on */
extern const char floor_output[];
extern const char floor_output_end[];

int main(void)
{
    char keys[4096];
    const char* output = floor_output;
    for (size_t step = 0; step < sizeof script / sizeof script[0]; ++step) {
        /* A read is 0; a write is its size. */
        if (script[step] == 0) {
            if (read(0, keys, sizeof keys) < 0)
                return 1;
            continue;
        }
        for (size_t done = 0; done < script[step];) {
            ssize_t n = write(1, output + done, script[step] - done);
            if (n <= 0)
                return 1;
            done += (size_t)n;
        }
        output += script[step];
    }
    return output == floor_output_end ? 0 : 1;
}
