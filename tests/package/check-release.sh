#!/usr/bin/env bash
# Runs scripts/release from two clones of the commit at two paths of
# different lengths, each with a scratch directory of its own: every file
# must be the same bytes, no file (nor any file inside the archives) may hold
# either path, SHA256SUMS must check, and the static Linux programs must load
# nothing and run in tmux with a terminal description found only through
# TERMINFO_DIRS.
#   check-release.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'tmux -L "dv-release-$$" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

commit=$(git -C "$source" rev-parse --verify HEAD)
a=$scratch/a
b=$scratch/checkout-at-a-longer-path/doomvalues
for clone in "$a" "$b"; do
  git clone -q --no-local "$source" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
  mkdir -p "$clone.tmp"
  # Each run's build directories under its own clone's scratch, so that the
  # search below also finds any build path.
  TMPDIR="$clone.tmp" "$clone/scripts/release" "$clone.out" >"$clone.log" 2>&1 \
    || { cat "$clone.log"; echo "FAIL: scripts/release in $clone"; exit 1; }
done

(cd "$a.out" && find . -type f | sort) >"$scratch/files-a"
(cd "$b.out" && find . -type f | sort) >"$scratch/files-b"
cmp -s "$scratch/files-a" "$scratch/files-b" || { diff "$scratch/files-a" "$scratch/files-b"; fail "the two runs made other files"; }
echo "release files:"
while read -r f; do
  size=$(stat -c %s "$a.out/$f")
  if cmp -s "$a.out/$f" "$b.out/$f"; then echo "  same  $size  ${f#./}"; else echo "  DIFFERS  ${f#./}"; fail "$f differs"; fi
done <"$scratch/files-a"
(cd "$a.out" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
[ "$(wc -l <"$a.out/SHA256SUMS")" -eq $(($(wc -l <"$scratch/files-a") - 1)) ] || fail "SHA256SUMS does not cover every file"

# Every file as shipped and as unpacked, searched for the checkouts' paths.
version=$(sed -n 's/^project(doomvalues VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
x=$scratch/unpacked
mkdir -p "$x/deb" "$x/zip" "$x/linux" "$x/source"
dpkg-deb -x "$a.out/doomvalues_${version}_$(dpkg --print-architecture).deb" "$x/deb"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "$a.out/doomvalues-$version-windows-x86_64.zip" "$x/zip"
tar -xzf "$a.out/doomvalues-$version-linux-x86_64.tar.gz" -C "$x/linux"
tar -xzf "$a.out/doomvalues-$version.tar.gz" -C "$x/source"
for path in "$a" "$b" "$scratch"; do
  if grep -rlaF -- "$path" "$a.out" "$b.out" "$x"; then fail "the files above hold $path"; fi
done

# The Windows ZIP: the page and the README as HTML, its pictures and links there.
zip=$x/zip/doomvalues-$version-windows-x86_64
for f in doomvalues-web.html README.html doomvalues.html; do
  [ -s "$zip/$f" ] || fail "the ZIP has no $f"
done
cmp -s "$zip/doomvalues-web.html" "$a.out/doomvalues-web.html" || fail "the ZIP's web page is not the released one"
while read -r html; do
  dir=$(dirname "$html")
  while read -r target; do
    [ -e "$dir/${target%%#*}" ] || fail "${html#"$zip/"} points at $target, which the ZIP does not hold"
  done < <(grep -oE '(href|src)="[^"#][^"]*"' "$html" | sed -E 's/^[a-z]+="//; s/"$//' | grep -vE '^[a-z][a-z0-9+.-]*:')
done < <(find "$zip" -name '*.html' ! -name 'doomvalues*.html')
grep -q '<img src="docs/screen.png"' "$zip/README.html" || fail "README.html shows no picture of the screen"
while read -r anchor; do
  grep -qF "id=\"$anchor\"" "$zip/README.html" || fail "README.html links to #$anchor, which it does not have"
done < <(grep -oE 'href="#[^"]+"' "$zip/README.html" | sed -E 's/^href="#//; s/"$//')

# The static programs: nothing loaded at run time.
linux=$x/linux/doomvalues-$version-linux-x86_64
for program in doomvalues doomvalues-patch doomvalues-make-sample; do
  file "$linux/bin/$program" | grep -q 'statically linked' || fail "$program: $(file -b "$linux/bin/$program")"
  if ldd "$linux/bin/$program" >/dev/null 2>&1; then fail "ldd finds libraries $program loads"; fi
done
# The editor in an 80x50 tmux pane, under a terminal name that only a
# directory in TERMINFO_DIRS describes; Esc leaves it with the file untouched.
run=$scratch/run
mkdir -p "$run/terminfo"
infocmp -x xterm-256color | sed '1,/^[^#]/s/^xterm-256color|/dv-release-term|/' | tic -x -o "$run/terminfo" - \
  || fail "tic"
(cd "$run" && "$linux/bin/doomvalues-make-sample" >/dev/null) || fail "the static sample maker"
cp "$run/DOOM.EXE" "$run/DOOM.EXE.orig"
tmux -L "dv-release-$$" -f /dev/null new-session -d -x 80 -y 50 -c "$run" \
  "env -u TERMINFO TERMINFO_DIRS='$run/terminfo' TERM=dv-release-term '$linux/bin/doomvalues'; echo \"exit \$?\" >'$run/status'; sleep 60"
screen=""
for _ in $(seq 100); do
  screen=$(tmux -L "dv-release-$$" capture-pane -p)
  grep -q 'INITIAL HEALTH :  100' <<<"$screen" && break
  sleep 0.1
done
grep -q 'INITIAL HEALTH :  100' <<<"$screen" || { echo "$screen"; fail "the static editor shows no main screen in tmux"; }
tmux -L "dv-release-$$" send-keys Escape
for _ in $(seq 100); do
  [ -s "$run/status" ] && break
  sleep 0.1
done
[ "$(cat "$run/status" 2>/dev/null)" = "exit 0" ] || fail "the static editor ended with '$(cat "$run/status" 2>/dev/null)'"
cmp -s "$run/DOOM.EXE" "$run/DOOM.EXE.orig" || fail "Esc changed DOOM.EXE"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "release checks passed: the same bytes from two paths"
