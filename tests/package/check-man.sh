#!/usr/bin/env bash
# The man pages must render without a single warning in both formatters.
# The editor's page is what users read for the diagnostics: each message
# must be there.
#   check-man.sh EDITOR_PAGE [OTHER_PAGE...]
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
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || { echo "$page: missing section: $section"; status=1; }
  done
done
page=$1
for text in "File not found" "Path not found" "Path/File access error" "Permission denied" \
            "Too many files" "Disk full" "Illegal function call" "Bad record number" \
            "DRAWBOX ERROR:" "*Break*" "Hit any key to return to system"; do
  grep -qF -- "$text" "$page" || { echo "missing diagnostic: $text"; status=1; }
done
for section in KEYS FILES DIAGNOSTICS ENVIRONMENT BUGS; do
  grep -qx "\.SH \"\?$section\"\?" "$page" || { echo "missing section: $section"; status=1; }
done
[ "$status" -eq 0 ] && echo "man pages clean"
exit "$status"
