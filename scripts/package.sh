#!/usr/bin/env bash
# `make package`: builds the Debian package with CPack in build/package
# (Release, installed under /usr) and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."

# What packaging needs beyond the build: dpkg-shlibdeps for the dependencies,
# rsvg-convert for the icon's sizes.
"$(dirname "$0")/install-deps.sh" dpkg-dev librsvg2-bin

build_dir="${1:-build/package}"
cmake --preset package -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}"
(cd "$build_dir" && cpack -G DEB >/dev/null)
ls "$build_dir"/vantorelix-console_*.deb
