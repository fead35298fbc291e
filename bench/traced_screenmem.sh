#!/bin/sh
# Runs the program under strace, tracing reads and writes into $TRACE.
exec strace -qq -o "$TRACE" -e trace=read,write "$PROGRAM"
