#!/usr/bin/env bash
# Builds the .deb (scripts/package.sh), unpacks it into a scratch root and runs the unpacked
# juanzi-cli through a demo bank, a composed paper and its documents (classic, standard
# A3 and its PDF where LibreOffice is installed), with the shipped files
# of the unpacked share/juanzi; then validates the menu entry and the AppStream data.
# Usage: scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(scripts/package.sh "${1:-build}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg-deb -x "$deb" "$root"

fail() {
    echo "check-package.sh: $*" >&2
    exit 1
}

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6sql6-sqlite libsodium23 libzip4 qt6-translations-l10n libqt6svg6 \
           qt6-image-formats-plugins libopencv-imgproc406 libzxing2 libpoppler-cpp0v5; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
for f in usr/bin/juanzi usr/bin/juanzi-cli usr/share/juanzi/试卷模板.docx \
         usr/share/icons/hicolor/48x48/apps/juanzi.png usr/share/icons/hicolor/128x128/apps/juanzi.png \
         usr/share/icons/hicolor/scalable/apps/juanzi.svg usr/share/doc/juanzi/copyright; do
    [[ -f "$root/$f" ]] || fail "the package lacks /$f"
done
[[ -n $(ls "$root"/usr/share/juanzi/doc/*.docx) ]] || fail "the package lacks the demo documents"
# The copyright file in Debian's machine-readable format, naming the licence of LICENSE.
copyright=$root/usr/share/doc/juanzi/copyright
[[ $(head -n 1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "/usr/share/doc/juanzi/copyright is not in the machine-readable format"
grep -qx "License: GPL-3+" "$copyright" || fail "/usr/share/doc/juanzi/copyright names no GPL-3+"

# The unpacked program is an installed one: it keeps its user's files in XDG_DATA_HOME.
export XDG_DATA_HOME=$scratch/data
cli=$root/usr/bin/juanzi-cli
bank=$scratch/bank.db
echo "check-password" | "$cli" init-db "$bank" --demo --password-stdin >/dev/null
"$cli" compose --db "$bank" --name 安装检查 --course 数据结构 --type 选择题=2x5 >/dev/null
"$cli" make-doc --db "$bank" --paper 安装检查 >/dev/null
user=$XDG_DATA_HOME/juanzi
mkdir "$scratch/docx"
(cd "$scratch/docx" && cmake -E tar xf "$user/temp.docx")
grep -q "<w:body" "$scratch/docx/word/document.xml" || fail "make-doc wrote no document into $user"
cmp -s "$user/试卷模板.docx" "$root/usr/share/juanzi/试卷模板.docx" ||
    fail "the template was not copied from the unpacked share/juanzi"
# The standard layout on A3 for this run, as .docx and, where LibreOffice is installed, as PDF.
"$cli" make-doc --db "$bank" --paper 安装检查 --layout standard --page a3 \
    --out "$scratch/standard.docx" >/dev/null
(cd "$scratch" && cmake -E tar tf standard.docx | grep -qx "word/document.xml") ||
    fail "make-doc --layout standard wrote no document"
if command -v soffice >/dev/null; then
    "$cli" make-doc --db "$bank" --paper 安装检查 --layout standard --page a3 --pdf \
        --out "$scratch/standard.pdf" >/dev/null
    [[ $(head -c 5 "$scratch/standard.pdf") == "%PDF-" ]] || fail "make-doc --pdf wrote no PDF"
fi
[[ ! -e "$root/usr/bin/temp.docx" && ! -e "$root/usr/bin/UserDefault.ini" ]] ||
    fail "the installed program wrote beside itself"

# Both validators must report nothing at all. The menu entry's two main categories
# (Education;Office;) are wanted, so the hint about them is left out.
report=$(desktop-file-validate --no-hints "$root"/usr/share/applications/*.desktop 2>&1) || true
[[ -z "$report" ]] || fail "desktop-file-validate: $report"
report=$(appstreamcli validate --pedantic --no-net "$root"/usr/share/metainfo/*.metainfo.xml 2>&1) ||
    fail "appstreamcli: $report"
! grep -q '^[EWIP]:' <<<"$report" || fail "appstreamcli: $report"
echo "check-package.sh: $(basename "$deb") installs and works"
