#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the committed tree and runs
# the validators a package of a desktop program must pass: lintian (no
# errors), desktop-file-validate and appstreamcli validate. Prints the
# package's dependencies and file list. Not part of `make test`.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

"$(dirname "$0")/install-deps.sh" lintian desktop-file-utils appstream dpkg-dev librsvg2-bin

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git clone -q "$top" "$work/src"
"$work/src/scripts/package.sh" "$work/build" >/dev/null
deb="$(ls "$work"/build/vantorelix-console_*.deb)"
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"

status=0
echo "== $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Depends Installed-Size
echo "== files"
dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$'
echo "== lintian"
# Root may run lintian here: the package is only read.
lintian --allow-root --tag-display-limit 0 "$deb" | tee "$work/lintian.txt" || true
if grep -q '^E:' "$work/lintian.txt"; then status=1; fi
echo "== desktop-file-validate"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop || status=1
echo "== appstreamcli validate"
appstreamcli validate --no-net --explain "$work"/root/usr/share/metainfo/*.metainfo.xml || status=1
exit $status
