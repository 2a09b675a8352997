#!/usr/bin/env bash
# Installs what is missing, builds, runs every test offscreen, then checks the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/build.sh
cmake --build build --target format-check
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900)
scripts/check-package.sh build
