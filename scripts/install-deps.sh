#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing;
# with arguments, those packages instead (packaging asks for its tools so).
set -euo pipefail
build_packages=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev libgl-dev qtkeychain-qt6-dev qt6-charts-dev libqt6opengl6-dev
  libpugixml-dev libplist-dev libssl-dev libre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsoci-dev libsqlite3-dev libpq-dev nlohmann-json3-dev
  postgresql-15
)
if [ $# -gt 0 ]; then packages=("$@"); else packages=("${build_packages[@]}"); fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
