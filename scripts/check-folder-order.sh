#!/usr/bin/env bash
# Fails when a source file includes a header of a folder above its own, or of another folder
# on the same line, in the order of src/folder-order.txt (top down, one line a level), and
# when a source file lies in a folder the order does not name. Includes are written
# "folder/file.h", relative to src/; a name without a folder is one of the file's own folder.
# A folder is the longest one named in the order that holds the file ("gui/app", not "gui").
# Usage: scripts/check-folder-order.sh [SRC_DIR [ORDER_FILE]]
set -euo pipefail
src=${1:-$(dirname "$0")/../src}
order=${2:-$src/folder-order.txt}

declare -A level=()
n=0
while IFS= read -r line || [[ -n $line ]]; do
    read -ra names <<<"${line%%#*}"
    ((${#names[@]})) || continue
    for name in "${names[@]}"; do
        level[$name]=$n
    done
    n=$((n + 1))
done <"$order"

# Sets `found` to the folder of the order that holds `path`, or to nothing.
found=
folderOf() {
    local dir=$1
    found=
    while [[ $dir == */* ]]; do
        dir=${dir%/*}
        if [[ -n ${level[$dir]+set} ]]; then
            found=$dir
            return
        fi
    done
}

cd "$src"
problems=0
complain() {
    echo "$1" >&2
    problems=$((problems + 1))
}

while IFS= read -r -d '' file; do
    folderOf "$file"
    [[ -n $found ]] || complain "$file: its folder is not in $order"
done < <(find . -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\0')

while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    number=${rest%%:*}
    [[ ${rest#*:} =~ \"([^\"]+)\" ]] || continue
    header=${BASH_REMATCH[1]}
    [[ $header == */* ]] || continue # the file's own folder
    folderOf "$file"
    from=$found
    folderOf "$header"
    to=$found
    [[ -n $from && $from != "$to" ]] || continue
    where="$file:$number: $from includes \"$header\""
    if [[ -z $to ]]; then
        complain "$where, of a folder not in $order"
    elif ((level[$to] < level[$from])); then
        complain "$where, from $to above it"
    elif ((level[$to] == level[$from])); then
        complain "$where, from $to beside it"
    fi
done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . |
    sed 's|^\./||')

if ((problems)); then
    echo "check-folder-order.sh: $problems problem(s) with the folder order of $order" >&2
    exit 1
fi
