#!/usr/bin/env bash
# Builds the Debian package juanzi_<version>_amd64.deb with CPack in the build folder
# (default build/), building there only what the package holds, and prints its path.
# Needs dpkg-shlibdeps (dpkg-dev): scripts/install-deps.sh installs it.
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target juanzi juanzi-cli juanzi_documents >/dev/null
output=$(cd "$build" && cpack -G DEB)
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$output")
if [[ -z "$deb" ]]; then
    echo "$output" >&2
    echo "package.sh: CPack made no .deb" >&2
    exit 1
fi
echo "$deb"
