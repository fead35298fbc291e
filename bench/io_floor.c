/* The least a batch through a pipe can cost: reads its standard input in
   4 KiB reads and writes the bytes of OUTPUT_FILE, held in memory, in 4 KiB
   writes. Usage: io_floor OUTPUT_FILE */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    struct stat about;
    int file = argc == 2 ? open(argv[1], O_RDONLY) : -1;
    if (file < 0 || fstat(file, &about) != 0)
        return 2;
    char* output = malloc((size_t)about.st_size + 1);
    size_t size = 0;
    for (ssize_t n; (n = read(file, output + size, (size_t)about.st_size - size)) > 0;)
        size += (size_t)n;
    char keys[4096];
    while (read(0, keys, sizeof keys) > 0) {}
    for (size_t done = 0; done < size;) {
        size_t part = size - done < 4096 ? size - done : 4096;
        ssize_t n = write(1, output + done, part);
        if (n <= 0)
            return 1;
        done += (size_t)n;
    }
    return 0;
}
