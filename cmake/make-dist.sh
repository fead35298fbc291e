#!/bin/sh
# The release tarball of the commit checked out: its tracked files under
# screenmem-VERSION/, as git archive gives them (each file's time is the
# commit's, its modes 0644 and 0755), compressed without a name or a
# time, so that two runs give the same bytes.
# Usage: make-dist.sh GIT SOURCE_DIR VERSION OUTPUT
set -eu
"$1" -C "$2" -c tar.umask=022 archive --format=tar --prefix="screenmem-$3/" HEAD | gzip -9n >"$4"
