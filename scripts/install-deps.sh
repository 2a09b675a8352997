#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing juanzi need.
# Usage: scripts/install-deps.sh [--test]   (--test adds LibreOffice and poppler for document tests,
#                                            clang-format and clang-tidy,
#                                            PostgreSQL and Qt's driver for the server tests,
#                                            the .deb checks' dpkg-shlibdeps and validators)
set -euo pipefail

packages=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
          libsodium-dev libzip-dev libpugixml-dev fonts-noto-cjk fonts-liberation2 sqlite3 libbenchmark-dev
          mdbtools-dev libxlsxwriter-dev qt6-translations-l10n libpq-dev
          qt6-svg-dev qt6-image-formats-plugins
          libopencv-imgproc-dev libzxing-dev libpoppler-cpp-dev)
# Charts of the exam analysis, drawn as pictures for its report and live in its window
# (Qt Charts' CMake files need those of Qt OpenGL).
packages+=(qt6-charts-dev libqt6opengl6-dev)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(libreoffice-writer-nogui libreoffice-math-nogui libreoffice-calc-nogui poppler-utils clang-format
              postgresql libqt6sql6-psql clang-tidy
              dpkg-dev desktop-file-utils appstream)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
