#!/usr/bin/env bash
# `make package`: builds the Debian package with CPack in build/package
# (Release, installed under /usr) and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."

# What packaging needs beyond the build: dpkg-shlibdeps for the dependencies,
# rsvg-convert for the icon's sizes.
tools=(dpkg-dev librsvg2-bin)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build_dir="${1:-build/package}"
cmake --preset package -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}"
(cd "$build_dir" && cpack -G DEB >/dev/null)
ls "$build_dir"/vantorelix-console_*.deb
