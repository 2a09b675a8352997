#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every C++ source of src/, tests/ and bench/
# that the build folder compiles, in parallel; fails on any finding.
# Usage: scripts/clang-tidy.sh [BUILD_DIR] [FILE...]   (files: only those, e.g. the changed ones)
# JOBS sets how many run at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
[[ -f "$build/compile_commands.json" ]] || {
    echo "clang-tidy.sh: $build/compile_commands.json is missing: build first (scripts/build.sh)" >&2
    exit 1
}
if [[ $# -gt 0 ]]; then
    files=("$@")
else
    # The project's own sources only: moc and uic output in the build folder is not ours.
    mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\?$/\1/p' "$build/compile_commands.json" |
        grep -E "^$PWD/(src|tests|bench)/" | sort -u)
fi
echo "clang-tidy over ${#files[@]} files"
printf '%s\0' "${files[@]}" |
    xargs -0 -n 1 -P "${JOBS:-$(nproc)}" clang-tidy -p "$build" --quiet 2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2) ||
    { echo "clang-tidy.sh: findings above (fix them, or see .clang-tidy)" >&2; exit 1; }
