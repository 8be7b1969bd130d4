#!/usr/bin/env python3
"""Renders the README and the user's documents to HTML for the Windows ZIP,
with Debian's cmark-gfm, into OUT_DIR as README.html and docs/NAME.html,
the pictures they show copied beside them. A link to another of these
documents points at its HTML; a link to anything else of the repository,
which the ZIP does not hold, is left as its text. Headings get the anchors
the forges give them.

    readme_html.py SOURCE_DIR OUT_DIR
"""
import html
import os
import re
import shutil
import subprocess
import sys

# The developers' notes stay out, as in the Debian package.
LEFT_OUT = re.compile(r"^(benchmark[^/]*|design)\.md$")
LINK = re.compile(r'<a href="([^"]*)"([^>]*)>(.*?)</a>', re.S)
IMAGE = re.compile(r'<img src="([^"]*)"')


def documents(source):
    names = ["README.md"]
    names += sorted("docs/" + n for n in os.listdir(os.path.join(source, "docs"))
                    if n.endswith(".md") and not LEFT_OUT.match(n))
    return names


def render(source, name):
    with open(os.path.join(source, name), "rb") as f:
        markdown = f.read()
    return subprocess.run(["cmark-gfm", "--extension", "table", "--extension", "autolink",
                           "--extension", "strikethrough", "--to", "html"],
                          input=markdown, stdout=subprocess.PIPE, check=True).stdout.decode("utf-8")


def slug(text):
    # The heading's anchor as the forges make it, so README links like #installing work.
    text = html.unescape(re.sub(r"<[^>]+>", "", text)).strip().lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchored(body):
    return re.sub(r"<h([1-6])>(.*?)</h\1>", lambda m: f'<h{m.group(1)} id="{slug(m.group(2))}">{m.group(2)}</h{m.group(1)}>',
                  body, flags=re.S)


def title_of(name, markdown_html):
    m = re.search(r"<h1[^>]*>(.*?)</h1>", markdown_html, re.S)
    return re.sub(r"<[^>]+>", "", m.group(1)) if m else name


def main(source, out):
    names = documents(source)
    pictures = set()
    for name in names:
        here = os.path.dirname(name)
        body = render(source, name)

        def relink(m):
            href, rest, text = m.groups()
            if re.match(r"^[a-z][a-z0-9+.-]*:", href) or href.startswith("#"):
                return m.group(0)
            path, _, anchor = href.partition("#")
            target = os.path.normpath(os.path.join(here, html.unescape(path)))
            if target in names:
                page = os.path.relpath(os.path.splitext(target)[0] + ".html", here or ".")
                return f'<a href="{html.escape(page)}{"#" + anchor if anchor else ""}"{rest}>{text}</a>'
            return text

        def picture(m):
            target = os.path.normpath(os.path.join(here, html.unescape(m.group(1))))
            if not os.path.isfile(os.path.join(source, target)):
                sys.exit(f"readme_html.py: {name} shows {target}, which is not there")
            pictures.add(target)
            return m.group(0)

        body = anchored(LINK.sub(relink, body))
        body = IMAGE.sub(picture, body)
        page = ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                f"<title>{title_of(name, body)}</title>\n"
                "<style>body { max-width: 50em; margin: 1em auto; padding: 0 1em; font-family: sans-serif; "
                "line-height: 1.4; } pre { background: #eee; padding: 0.5em; overflow-x: auto; } "
                "img { max-width: 100%; } table { border-collapse: collapse; } "
                "td, th { border: 1px solid #999; padding: 0.2em 0.5em; }</style>\n"
                f"</head>\n<body>\n{body}</body>\n</html>\n")
        target = os.path.join(out, os.path.splitext(name)[0] + ".html")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8", newline="\n") as f:
            f.write(page)
    for picture_name in sorted(pictures):
        os.makedirs(os.path.join(out, os.path.dirname(picture_name)), exist_ok=True)
        shutil.copyfile(os.path.join(source, picture_name), os.path.join(out, picture_name))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
