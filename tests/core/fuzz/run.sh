#!/usr/bin/env bash
# Builds the libFuzzer target for the JSON reader and the stored records and
# runs it for a bounded time: tests/core/fuzz/run.sh [seconds, default 60]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="$root/build/fuzz-json"
seconds="${1:-60}"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2
mkdir -p "$build/corpus"
cd "$build"
./json_fuzz -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/json.dict" -print_final_stats=1 corpus "$here/seeds"
