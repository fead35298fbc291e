#!/bin/sh
# Runs the program under strace, tracing the calls a key can cost into
# $TRACE.
exec strace -qq -o "$TRACE" -e trace=read,write,pselect6,select,poll,ppoll,rt_sigprocmask "$PROGRAM"
