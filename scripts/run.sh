#!/usr/bin/env bash
# Installs what is missing, builds, creates a demo database when there is none, starts juanzi.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [[ ! -f build/Data.mdb ]]; then
    echo "创建演示数据库 build/Data.mdb ..."
    build/juanzi-cli init-db build/Data.mdb --demo </dev/null
fi
exec build/juanzi "$@"
