#!/usr/bin/env bash
# The man pages must render without a single warning in both formatters.
# The pages are what users read for the diagnostics: each message must be
# there.
#   check-man.sh PAGE...
set -euo pipefail
status=0
for tool in groff mandoc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps installs it)"; exit 1; }
done
for page in "$@"; do
  out=$(LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -z "$page" 2>&1) || status=1
  [ -z "$out" ] || { echo "groff on $page:"; echo "$out"; status=1; }
  out=$(mandoc -T lint -W style "$page" 2>&1) || status=1
  [ -z "$out" ] || { echo "mandoc on $page:"; echo "$out"; status=1; }
  sections=(NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO")
  diagnostics=()
  case $(basename "$page") in
    doomvalues.1)
      diagnostics=("File not found" "Path not found" "Path/File access error" "Permission denied"
                   "Too many files" "Disk full" "Illegal function call"
                   "DRAWBOX ERROR:" "*Break*" "Hit any key to return to system")
      sections+=(KEYS FILES DIAGNOSTICS ENVIRONMENT BUGS) ;;
    doomvalues-patch.1)
      diagnostics=("no such file" "no such directory on the way to it" "no free file handle"
                   "the file is locked or in use by another program"
                   "cannot be opened: access is refused, or it is not a regular file"
                   "cannot be read: access is refused, or the device failed"
                   "not saved: the file is read-only, access is refused, its name now belongs to another file, or the device failed"
                   "not saved: the file was removed while it was open"
                   "save incomplete: the disk is full or the file size limit was reached; restore your copy"
                   "not a patch" "holds no number" "is a hex number" "nothing follows" "the value is outside"
                   "CR-only line ends" "it sets none of the ten values" "not changed" "note:"
                   "outside any block" "import refuses the patch until it is changed")
      sections+=("PATCH FORMAT" "HOW IMPORT READS A PATCH" FILES DIAGNOSTICS EXAMPLES BUGS) ;;
  esac
  for text in "${diagnostics[@]}"; do
    grep -qF -- "$text" "$page" || { echo "$page: missing diagnostic: $text"; status=1; }
  done
  for section in "${sections[@]}"; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || { echo "$page: missing section: $section"; status=1; }
  done
done
[ "$status" -eq 0 ] && echo "man pages clean"
exit "$status"
