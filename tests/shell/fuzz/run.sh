#!/usr/bin/env bash
# Builds the libFuzzer target for the request rules and runs it for a
# bounded time: tests/shell/fuzz/run.sh [seconds, default 60]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="$root/build/fuzz"
seconds="${1:-60}"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2
mkdir -p "$build/corpus"
cd "$build"
./answer_request_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/url.dict" -print_final_stats=1 corpus "$here/seeds"
