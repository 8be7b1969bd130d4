#!/usr/bin/env bash
# Builds the Windows ZIP from a finished cross build into a scratch directory
# and checks what it holds, and that each program imports exactly the DLLs
# docs/windows.md names, both part of every Windows.
#   check-zip.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
shopt -s nullglob
zips=("$scratch"/out/*.zip)
[ ${#zips[@]} -eq 1 ] || { ls -la "$scratch/out"; echo "FAIL: expected one .zip"; exit 1; }
echo "package: $(basename "${zips[0]}")"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "${zips[0]}" "$scratch/x"
top=("$scratch"/x/*)
[ ${#top[@]} -eq 1 ] && [ -d "${top[0]}" ] || fail "not one folder at the top"
dir=${top[0]}
want=(doomvalues.exe doomvalues-patch.exe doomvalues-make-sample.exe README.md LICENSE.txt
      doomvalues.html doomvalues-patch.html doomvalues-make-sample.html)
for f in "${want[@]}"; do
  [ -s "$dir/$f" ] || fail "missing $f"
done
grep -q "DOOM.EXE" "$dir/doomvalues.html" || fail "the manual does not mention DOOM.EXE"

# The page says what the programs import; loading user32 or gdi32 would also
# change which console events Windows sends them.
imports="KERNEL32.dll msvcrt.dll"
for dll in $imports; do
  grep -qF "\`$dll\`" "$source/docs/windows.md" || fail "docs/windows.md does not name $dll"
done
objdump=$(command -v x86_64-w64-mingw32-objdump || true)
if [ -n "$objdump" ]; then
  for exe in doomvalues.exe doomvalues-patch.exe doomvalues-make-sample.exe; do
    dlls=$("$objdump" -p "$dir/$exe" | sed -n 's/^\s*DLL Name: //p' | sort -u | tr '\n' ' ')
    echo "$exe imports: $dlls"
    [ "$dlls" = "$imports " ] || fail "$exe imports $dlls; docs/windows.md names $imports"
    "$objdump" -h "$dir/$exe" | grep -q '\.debug' && fail "$exe is not stripped"
  done
else
  fail "x86_64-w64-mingw32-objdump missing: the imports are not checked"
fi
[ "$failures" -eq 0 ] || exit 1
echo "ZIP checks passed"
