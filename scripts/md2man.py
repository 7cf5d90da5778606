#!/usr/bin/env python3
"""Turns one of the guides in docs/ into a manual page, so that an installed
NUVOR can be learnt offline with man.

    scripts/md2man.py GUIDE.md NAME SECTION "one-line description" > PAGE

Only the Markdown the guides use is read: headings, paragraphs, bullet
lists, fenced code, tables and inline code, emphasis and links. Code is
shown as it is written (bold); a table becomes a list tagged by its first
column, each further cell after its column's heading. The page is written
into the repository beside the others, and a test regenerates it and
requires the same bytes, so the guide and its page never drift apart.
"""
import re
import sys

# Characters no terminal font of groff's has: the control pictures the guide
# uses for a carriage return and a Ctrl-Z, spelled as their key names.
SPELLED = {"\u240d": "<CR>", "\u241a": "<Ctrl-Z>"}
INLINE = re.compile(r"`([^`]*)`|\*\*([^*]+)\*\*|\*([^*]+)\*|\[([^\]]*)\]\([^)]*\)")


def escape(text):
    """Roff-escapes plain text: backslashes, hyphens kept as hyphens, and
    every character beyond ASCII by its Unicode name, so that the page reads
    the same whatever input encoding groff assumes."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "".join(SPELLED.get(c, c if ord(c) < 128 else f"\\[u{ord(c):04X}]") for c in text)


def inline(text):
    """Markdown inline forms to roff fonts; link targets are dropped."""
    text = text.replace("\\|", "|")
    out = []
    at = 0
    for match in INLINE.finditer(text):
        out.append(escape(text[at : match.start()]))
        code, strong, emphasis, link = match.groups()
        if code is not None:
            out.append("\\fB" + escape(code) + "\\fR")
        elif strong is not None:
            out.append("\\fB" + inline(strong) + "\\fR")
        elif emphasis is not None:
            out.append("\\fI" + inline(emphasis) + "\\fR")
        else:
            out.append(inline(link))
        at = match.end()
    out.append(escape(text[at:]))
    return "".join(out)


def text_line(text):
    """A line of running text; one that would start with a control character
    is guarded by a zero-width character."""
    line = inline(text)
    if line.startswith((".", "'")):
        line = "\\&" + line
    return line


def cells(row):
    row = row.strip()
    if row.startswith("|"):
        row = row[1:]
    if row.endswith("|") and not row.endswith("\\|"):
        row = row[:-1]
    parts = re.split(r"(?<!\\)\|", row)
    return [part.strip() for part in parts]


def convert(lines, name, section, description):
    out = [
        f'.TH {name.upper()} {section} "" "NUVOR" "NUVOR"',
        ".SH NAME",
        f"{name} \\- {escape(description)}",
        ".SH DESCRIPTION",
    ]
    i = 0
    paragraph_open = False

    def new_paragraph():
        nonlocal paragraph_open
        if not paragraph_open:
            out.append(".PP")
            paragraph_open = True

    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if stripped.startswith("```"):
            out.append(".PP")
            out.append(".RS 4")
            out.append(".nf")
            i += 1
            while i < len(lines) and not lines[i].strip().startswith("```"):
                code = escape(lines[i])
                if code.startswith((".", "'")):
                    code = "\\&" + code
                out.append(code)
                i += 1
            out.append(".fi")
            out.append(".RE")
            paragraph_open = False
        elif stripped.startswith("#"):
            level = len(stripped) - len(stripped.lstrip("#"))
            title = stripped[level:].strip()
            if level == 1:
                pass  # the page's own title stands in the NAME line
            elif level == 2:
                out.append(".SH " + inline(title.upper()))
            else:
                out.append(".SS " + inline(title))
            paragraph_open = False
        elif stripped.startswith("|"):
            header = cells(stripped)
            i += 1
            if i < len(lines) and re.fullmatch(r"\|?[\s|:-]+\|?", lines[i].strip()):
                i += 1
            while i < len(lines) and lines[i].strip().startswith("|"):
                row = cells(lines[i])
                out.append(".TP")
                out.append(text_line(row[0]))
                rest = row[1:]
                heads = header[1:]
                if len(rest) == 1:
                    out.append(text_line(rest[0]))
                else:
                    for j, cell in enumerate(rest):
                        head = heads[j] if j < len(heads) else ""
                        out.append(text_line(f"{head}: {cell}" if head else cell))
                        if j + 1 < len(rest):
                            out.append(".br")
                i += 1
            paragraph_open = False
            continue
        elif re.match(r"^\s*[-*] ", line):
            indent = len(line) - len(line.lstrip())
            item = [line.strip()[2:]]
            i += 1
            while (
                i < len(lines)
                and lines[i].strip()
                and not re.match(r"^\s*[-*] ", lines[i])
                and len(lines[i]) - len(lines[i].lstrip()) > indent
            ):
                item.append(lines[i].strip())
                i += 1
            out.append(".IP \\(bu 2")
            out.append(text_line(" ".join(item)))
            paragraph_open = False
            continue
        elif stripped.startswith(">"):
            new_paragraph()
            out.append(".RS 2")
            out.append(text_line(stripped.lstrip("> ").strip() or " "))
            out.append(".RE")
        elif not stripped:
            paragraph_open = False
        else:
            new_paragraph()
            out.append(text_line(stripped))
        i += 1
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 5:
        print(__doc__.strip().splitlines()[3].strip(), file=sys.stderr)
        return 2
    guide, name, section, description = sys.argv[1:]
    with open(guide, encoding="utf-8") as f:
        lines = f.read().splitlines()
    sys.stdout.write(convert(lines, name, section, description))
    return 0


if __name__ == "__main__":
    sys.exit(main())
