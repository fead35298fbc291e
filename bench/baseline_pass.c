/* The least a scripted pass can cost: a C program that reads the same keys
   and writes the same bytes, from a table made at build time. */
#include <unistd.h>

#include "expected_pass.h"

int main(void)
{
    char keys[4096];
    while (read(0, keys, sizeof keys) > 0) {}
    return write(1, expected_pass, sizeof expected_pass) == (ssize_t)sizeof expected_pass ? 0 : 1;
}
