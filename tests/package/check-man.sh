#!/usr/bin/env bash
# The man page must render without a single warning in both formatters.
#   check-man.sh PAGE
set -euo pipefail
page=$1
status=0
for tool in groff mandoc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps installs it)"; exit 1; }
done
out=$(LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -z "$page" 2>&1) || status=1
[ -z "$out" ] || { echo "groff:"; echo "$out"; status=1; }
out=$(mandoc -T lint -W style "$page" 2>&1) || status=1
[ -z "$out" ] || { echo "mandoc:"; echo "$out"; status=1; }
# The page is what users read for the diagnostics: each message must be there.
for text in "File not found" "Path not found" "Path/File access error" "Permission denied" \
            "Too many files" "Disk full" "Illegal function call" "Bad record number" \
            "DRAWBOX ERROR:" "*Break*" "Hit any key to return to system"; do
  grep -qF -- "$text" "$page" || { echo "missing diagnostic: $text"; status=1; }
done
for section in NAME SYNOPSIS DESCRIPTION KEYS FILES "EXIT STATUS" DIAGNOSTICS ENVIRONMENT BUGS "SEE ALSO"; do
  grep -qx "\.SH \"\?$section\"\?" "$page" || { echo "missing section: $section"; status=1; }
done
[ "$status" -eq 0 ] && echo "man page clean"
exit "$status"
