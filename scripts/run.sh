#!/usr/bin/env bash
# Sets everything up, builds, and runs the ambrel host on the built-in defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target ambrel_tool
./build/tools/ambrel/ambrel show "$@"
