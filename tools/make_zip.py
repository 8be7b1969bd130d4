#!/usr/bin/env python3
"""Packs a folder into a ZIP that holds the folder itself, the same bytes for
the same files: entries in name order, every time SOURCE_DATE_EPOCH's,
programs and folders 0755, the rest 0644, no owner or extra fields.

    make_zip.py FOLDER OUT_ZIP
"""
import os
import sys
import time
import zipfile


def main(folder, out):
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    # ZIP times start in 1980 and have no zone: the UTC time, to the even second.
    stamp = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))
    top = os.path.basename(os.path.normpath(folder))
    paths = []
    for where, dirs, files in os.walk(folder):
        for name in dirs + files:
            paths.append(os.path.relpath(os.path.join(where, name), folder))
    with zipfile.ZipFile(out, "w") as z:
        for rel in [""] + sorted(paths, key=lambda p: p.split(os.sep)):
            full = os.path.join(folder, rel)
            name = "/".join([top] + (rel.split(os.sep) if rel else []))
            info = zipfile.ZipInfo(name + "/" if os.path.isdir(full) else name, stamp)
            info.create_system = 3  # Unix, so the modes below are read
            if os.path.isdir(full):
                info.external_attr = (0o040755 << 16) | 0x10
                z.writestr(info, b"")
                continue
            mode = 0o755 if os.access(full, os.X_OK) else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(full, "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
