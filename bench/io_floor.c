/* The least a batch through a pipe can cost: the same input read and the
   same output written, in the sizes best for a pipe and a file (64 KiB),
   with the output already in memory. The output (OUTPUT_FILE) is built into
   the executable, so that nothing is formatted, read from a file or
   allocated while the floor runs; bench/run checks that it writes the
   program's bytes. */
#include <unistd.h>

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

enum { chunk = 65536 };

int main(void)
{
    static char input[chunk];
    for (ssize_t n; (n = read(0, input, sizeof input)) != 0;)
        if (n < 0)
            return 1;
    for (const char* output = floor_output; output < floor_output_end;) {
        size_t size = (size_t)(floor_output_end - output) < chunk ? (size_t)(floor_output_end - output) : chunk;
        ssize_t n = write(1, output, size);
        if (n <= 0)
            return 1;
        output += n;
    }
    return 0;
}
