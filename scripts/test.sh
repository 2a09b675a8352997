#!/usr/bin/env bash
# Installs what is missing, then runs the checks, fastest first so that a fault stops the run
# early: the format of the C++ sources, the build with warnings as errors (build/), every test
# offscreen, every test again built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-sanitize/), clang-tidy over every source, and the .deb.
# Usage: scripts/test.sh [STEP...]   steps: format build test sanitize tidy package (default: all)
#        JOBS=N limits the parallel compilers, tests and clang-tidy runs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
steps=("$@")
[[ ${#steps[@]} -gt 0 ]] || steps=(format build test sanitize tidy package)

configure() { # BUILD_DIR [OPTION...]
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJUANZI_WERROR=ON "$@" >/dev/null
}
run_tests() { # BUILD_DIR
    (cd "$1" && QT_QPA_PLATFORM=offscreen ctest -j"$jobs" --output-on-failure --timeout 900)
}

step_format() {
    configure build
    cmake --build build --target format-check
}
step_build() {
    configure build
    cmake --build build -j"$jobs"
}
step_test() { run_tests build; }
step_sanitize() {
    configure build-sanitize -DJUANZI_SANITIZE=ON
    cmake --build build-sanitize -j"$jobs"
    run_tests build-sanitize
}
step_tidy() { JOBS=$jobs scripts/clang-tidy.sh build; }
step_package() { scripts/check-package.sh build; }

scripts/install-deps.sh --test
for step in "${steps[@]}"; do
    declare -F "step_$step" >/dev/null || {
        echo "test.sh: unknown step '$step' (format build test sanitize tidy package)" >&2
        exit 2
    }
done
for step in "${steps[@]}"; do
    echo "== test.sh: $step"
    start=$SECONDS
    "step_$step"
    echo "== test.sh: $step passed in $((SECONDS - start)) s"
done
