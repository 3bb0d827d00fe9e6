#!/usr/bin/env bash
# `make bench`: runs every benchmark program of a Release build, one after the
# other, each reporting its aggregates over three repetitions. docs/performance.md
# names the program and the options behind each figure.
set -euo pipefail
build_dir="${1:-build/release}"
status=0
found=0
for program in "$build_dir"/bench/*/*_bench; do
  [ -x "$program" ] || continue
  found=1
  echo "== $(basename "$program")"
  # The window's benchmark needs a platform even without a display.
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$program" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true || status=1
done
if [ "$found" -eq 0 ]; then
  echo "bench.sh: no benchmark programs in $build_dir/bench; build first (make build-release)" >&2
  exit 1
fi
exit $status
