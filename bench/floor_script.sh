#!/bin/sh
# Turns strace's record of the program's reads and writes (strace -e
# trace=read,write) into the script that io_floor.c replays: 0 for each read
# of standard input, the size of each write to standard output.
# Usage: floor_script.sh TRACE > HEADER
echo "static const unsigned script[] = {"
awk '/^read\(0,/ { print "0," } /^write\(1,/ { sub(/.*= /, ""); print $0 "," }' "$1"
echo "};"
