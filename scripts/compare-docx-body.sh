#!/bin/bash
# Compares word/document.xml of the documents two builds of juanzi-cli make for a table of
# papers: both layouts, A4 and A3, paper, answers and 教师用卷. For a change meant to keep
# the output byte-identical.
#   scripts/compare-docx-body.sh OLD-CLI NEW-CLI BANK [PAPER...]
# BANK holds the papers (init-db --demo makes one); without PAPER, every paper of it.
set -euo pipefail
if [ $# -lt 3 ]; then
    echo "usage: $0 OLD-CLI NEW-CLI BANK [PAPER...]" >&2
    exit 2
fi
old=$1 new=$2 bank=$3
shift 3
papers=("$@")
if [ ${#papers[@]} -eq 0 ]; then
    mapfile -t papers < <("$old" papers --db "$bank" | tail -n +2 | cut -f1)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cases=(
    "--layout standard --page a4"
    "--layout standard --page a3"
    "--layout standard --page a4 --answers"
    "--layout standard --page a3 --answers"
    "--layout standard --page a4 --teacher"
    "--layout standard --page a3 --teacher"
    "--layout standard --page a4 --seal all --sides duplex"
    "--layout classic"
    "--layout classic --answers"
)
differ=0 compared=0
for paper in "${papers[@]}"; do
    for options in "${cases[@]}"; do
        for side in old new; do
            cli=$old
            [ "$side" = new ] && cli=$new
            # shellcheck disable=SC2086 # the options split into words on purpose
            "$cli" make-doc --db "$bank" --paper "$paper" $options --out "$work/$side.docx" \
                >/dev/null
            unzip -p "$work/$side.docx" word/document.xml >"$work/$side.xml"
        done
        compared=$((compared + 1))
        if ! cmp -s "$work/old.xml" "$work/new.xml"; then
            echo "differs: $paper $options"
            differ=$((differ + 1))
        fi
    done
done
echo "$compared documents compared, $differ differ"
[ "$differ" -eq 0 ]
