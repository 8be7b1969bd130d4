#!/usr/bin/env python3
"""Makes the web page one file: the page with its script (which holds the
WebAssembly) written inline, and the Content-Security-Policy allowing that
one script by its hash in place of the page's own place, so nothing else
runs and the file works opened from disk.

    single_page.py INDEX_HTML SCRIPT_JS OUT_HTML
"""
import base64
import hashlib
import sys

SCRIPT_TAG = '<script src="doomvalues.js"></script>'
FROM_SELF = "script-src 'self'"


def main(index_path, script_path, out_path):
    with open(index_path, encoding="utf-8") as f:
        page = f.read()
    with open(script_path, encoding="utf-8") as f:
        script = f.read()
    # Either would end or change the inline script early in the HTML parser.
    for bad in ("</script", "<!--", "<script"):
        if bad in script.lower():
            sys.exit(f"single_page.py: the script holds {bad!r}; it cannot go inline as it is")
    if page.count(SCRIPT_TAG) != 1 or page.count(FROM_SELF) != 1:
        sys.exit(f"single_page.py: {index_path} has not exactly one {SCRIPT_TAG} and one {FROM_SELF}")
    digest = base64.b64encode(hashlib.sha256(script.encode("utf-8")).digest()).decode("ascii")
    page = page.replace(FROM_SELF, f"script-src 'sha256-{digest}'")
    page = page.replace(SCRIPT_TAG, "<script>" + script + "</script>")
    with open(out_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
