#!/usr/bin/env bash
# The packages: builds arena_VERSION_ARCH.deb and the .tar.gz with the package workflow, then
# checks them unpacked (ctest --preset package): control fields and file list (dpkg-deb),
# lintian, the manual page (lint with warnings as errors, man -l), every end-to-end
# transcript, the command line and the manual's example against the unpacked program, and the
# packages built again from a copy of the sources, byte for byte the same.
# Prints ctest's summary line, which .ci/run adds to its total.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps (dpkg-dev) needs `file` to find the binaries; lintian, man-db, groff and
# mandoc check the package and its page.
.ci/install_missing --no-install-recommends dpkg-dev file groff-base mandoc man-db lintian

# Two builds of one commit give the same bytes: every time in the packages is the commit's
# (cpack takes it where SOURCE_DATE_EPOCH is not set, as here: the README's commands as they
# are written), and package.reproducible builds them again from a copy of the sources and
# compares.
unset SOURCE_DATE_EPOCH

# A package from an earlier build must not be taken for this one's.
rm -f build/package/arena_*.deb build/package/arena-*.tar.gz
cmake --workflow --preset package
ctest --preset package
