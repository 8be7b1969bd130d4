#!/usr/bin/env bash
# Builds the Debian package from a finished build tree into a scratch
# directory, checks its metadata and contents, unpacks it into a scratch root
# (nothing is installed into the system) and runs the unpacked programs.
#   check-deb.sh BUILD_DIR SOURCE_DIR [--programs-only]
# --programs-only (the sanitizer build) leaves out lintian and the checks of
# the package's metadata and documents, which the plain build makes.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
metadata=1
[ "${3:-}" = --programs-only ] && metadata=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tools=(cpack dpkg-deb setsid)
[ "$metadata" -eq 1 ] && tools+=(dpkg-query objdump ldd lintian)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool"; exit 1; }
done

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
shopt -s nullglob
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || { ls -la "$scratch/out"; echo "FAIL: expected one .deb"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
root="$scratch/root"
dpkg-deb -x "$deb" "$root"

if [ "$metadata" -eq 1 ]; then
  # Metadata.
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = doomvalues ] || fail "Package is '$(field Package)'"
  [ -n "$version" ] && [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', want '$version'"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
  for name in Maintainer Description Section; do
    [ -n "$(field "$name")" ] || fail "no $name"
  done
  depends=$(field Depends)
  echo "Depends: $depends"
  depends_names=$(echo "$depends" | tr ',' '\n' | sed -E 's/^ *//; s/[ (:].*//' | tr '\n' ' ')
  depends_names=" $depends_names "

  # Debian's own checks: errors and warnings fail (overrides carry a reason).
  lintian_status=0
  lintian --fail-on error,warning --info --pedantic "$deb" >"$scratch/lintian" 2>"$scratch/lintian.err" || lintian_status=$?
  grep -v 'running with root privileges' "$scratch/lintian.err" || true
  cat "$scratch/lintian"
  [ "$lintian_status" -eq 0 ] || fail "lintian exit $lintian_status"

  # Contents: the three programs, their compressed man pages, the copyright
  # file and the changelog, all under usr/.
  dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
  doc=./usr/share/doc/doomvalues
  for path in ./usr/bin/doomvalues ./usr/bin/doomvalues-patch ./usr/bin/doomvalues-make-sample \
              ./usr/share/man/man1/doomvalues.1.gz ./usr/share/man/man1/doomvalues-patch.1.gz \
              ./usr/share/man/man1/doomvalues-make-sample.1.gz $doc/copyright $doc/changelog.gz $doc/README.md; do
    grep -qx -- "$path" "$scratch/contents" || fail "missing $path"
  done
  grep -qx -e ./usr/share/man/man1/doomvalues.1 -e ./usr/share/man/man1/doomvalues-patch.1 "$scratch/contents" \
    && fail "uncompressed man page packaged"
  if grep -v -e '^\./$' -e '^\./usr/' "$scratch/contents"; then fail "files outside usr/"; fi
  dpkg-deb -c "$deb" | awk '$6 ~ /^\.\/usr\/bin\/./ && $1 != "-rwxr-xr-x" {print; bad=1} END {exit bad}' \
    || fail "programs not mode 0755"

  for page in doomvalues doomvalues-patch doomvalues-make-sample; do
    gzip -dc "$root/usr/share/man/man1/$page.1.gz" | cmp -s - "$source/man/$page.1" \
      || fail "packaged man page differs from man/$page.1"
  done

  # The copyright file: machine-readable, and the licence of LICENSE word for word.
  copyright="$root/usr/share/doc/doomvalues/copyright"
  head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright file is not in the machine-readable format"
  sed -n '/^License: /,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$scratch/terms"
  # (up to the rule before the note on the web page's font, which no package holds)
  awk '/^Permission is hereby granted/ { p = 1 } /^-----/ { exit } p { t = t $0 "\n" }
       END { sub(/\n+$/, "\n", t); printf "%s", t }' "$source/LICENSE" | cmp -s - "$scratch/terms" \
    || fail "the licence in the copyright file differs from LICENSE"

  # Every relative link in the installed documents resolves where they are installed.
  while read -r md; do
    dir=$(dirname "$md")
    while read -r target; do
      [ -e "$dir/$target" ] || fail "${md#"$root"} links to $target, which is not installed"
    done < <(grep -o '](\([^)#]*\))' "$md" | sed 's/^](//; s/)$//' | grep -v -e '^[a-z]*:' -e '^$')
  done < <(find "$root/usr/share/doc/doomvalues" -name '*.md')

  # Every shared library the programs load must come from a package in Depends.
  for prog in doomvalues doomvalues-patch doomvalues-make-sample; do
    while read -r lib path; do
      [ -n "$path" ] || { fail "$prog: $lib not found"; continue; }
      pkg=$(dpkg-query -S "$path" 2>/dev/null | head -1 | cut -d: -f1) \
        || pkg=$(dpkg-query -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1) || pkg=""
      [ -n "$pkg" ] || { fail "$prog: no package owns $path"; continue; }
      case "$depends_names" in *" $pkg "*) ;; *) fail "$prog needs $lib from $pkg, not in Depends" ;; esac
    done < <(ldd "$root/usr/bin/$prog" | awk '$2 == "=>" {print $1, ($3 ~ /^\//) ? $3 : ""}' | grep -v '^linux-vdso')
  done
  case "$depends_names" in *" libc6 "*) ;; *) fail "libc6 not in Depends" ;; esac
  # The C++ runtime is linked into the programs where the compiler allows it;
  # where a program still loads it, the package must depend on it.
  for prog in doomvalues doomvalues-patch doomvalues-make-sample; do
    if objdump -p "$root/usr/bin/$prog" | grep -q 'NEEDED.*libstdc++'; then
      case "$depends_names" in *" libstdc++6 "*) ;; *) fail "$prog loads libstdc++ but libstdc++6 not in Depends" ;; esac
    fi
  done
  if objdump -p "$root/usr/bin/doomvalues" | grep -q 'NEEDED.*libtinfo'; then
    case "$depends_names" in *" libtinfo6 "*) ;; *) fail "libtinfo6 not in Depends" ;; esac
  fi
fi

# The unpacked sample maker writes the stand-in file with the usual values.
work="$scratch/work"
mkdir "$work"
"$root/usr/bin/doomvalues-make-sample" "$work/DOOM.EXE" || fail "sample maker exit $?"
size=$(stat -c %s "$work/DOOM.EXE" 2>/dev/null || echo 0)
[ "$size" -eq 548380 ] || fail "sample size $size"
read_le() { od -An -t d"$2" -j "$1" -N "$2" "$work/DOOM.EXE" | tr -d ' '; }
expected="324776:2:0 324783:2:100 324820:4:50 548348:4:200 548352:4:50 548356:4:300
          548360:4:50 548364:4:10 548368:4:4 548372:4:20 548376:4:1"
for item in $expected; do
  IFS=: read -r offset width value <<<"$item"
  got=$(read_le "$offset" "$width")
  [ "$got" = "$value" ] || fail "sample offset $offset holds $got, want $value"
done
mkdir "$work/here"
(cd "$work/here" && "$root/usr/bin/doomvalues-make-sample") || fail "sample maker without argument"
cmp -s "$work/DOOM.EXE" "$work/here/DOOM.EXE" || fail "sample maker without argument wrote another file"
# A real DOOM.EXE in the way is never replaced, unless asked.
printf 'real game' >"$work/here/DOOM.EXE"
if (cd "$work/here" && "$root/usr/bin/doomvalues-make-sample" 2>/dev/null); then fail "sample maker replaced a file"; fi
[ "$(cat "$work/here/DOOM.EXE")" = "real game" ] || fail "sample maker changed an existing file"
(cd "$work/here" && "$root/usr/bin/doomvalues-make-sample" --force) || fail "sample maker --force"
cmp -s "$work/DOOM.EXE" "$work/here/DOOM.EXE" || fail "sample maker --force wrote another file"

# The unpacked companion reads the stand-in and writes a patch of it.
shown=$(cd "$work" && "$root/usr/bin/doomvalues-patch" show) || fail "doomvalues-patch show exit $?"
echo "$shown" | grep -qx 'INITIAL HEALTH :  100' || { echo "$shown"; fail "doomvalues-patch show"; }
(cd "$work" && "$root/usr/bin/doomvalues-patch" export >"$scratch/values.deh") || fail "doomvalues-patch export exit $?"
head -1 "$scratch/values.deh" | grep -qx 'Patch File for DeHackEd v3.0' || fail "exported patch has no header"
[ "$("$root/usr/bin/doomvalues-patch" --version)" = "doomvalues-patch $version" ] || fail "doomvalues-patch --version"

# The unpacked editor runs: in a directory without DOOM.EXE it stops before
# touching any terminal, with the report on standard output and status 255.
empty="$scratch/empty"
mkdir "$empty"
status=0
(cd "$empty" && setsid -w "$root/usr/bin/doomvalues" </dev/null >"$scratch/report" 2>&1) || status=$?
[ "$status" -eq 255 ] || fail "doomvalues without DOOM.EXE exited $status, want 255"
grep -q '^File not found in line 0 of module .* at address [0-9A-F]\{4\}:[0-9A-F]\{4\}' "$scratch/report" \
  || { cat "$scratch/report"; fail "no 'File not found' report"; }
[ -e "$empty/DOOM.EXE" ] && fail "DOOM.EXE created"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
