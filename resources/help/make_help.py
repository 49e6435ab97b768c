#!/usr/bin/env python3
"""Writes the user guides data/Help/Ardelux4_eng.pdf and Ardelux4_spa.pdf (or into the folder given) from the text sources beside this script.

Source layout: "# " starts the title, "## " a section, "- " a list item; other lines are joined into paragraphs,
which end at a blank line. The PDF uses the standard Helvetica fonts with the Windows-1252 encoding, so it needs no
font files and its text can be searched and copied.
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
HELP = HERE.parent.parent / "data" / "Help"
GUIDES = {"Ardelux4_eng.txt": "Ardelux4_eng.pdf", "Ardelux4_spa.txt": "Ardelux4_spa.pdf"}

PAGE_WIDTH, PAGE_HEIGHT = 595, 842  # A4 in points
MARGIN = 60
LINE_WIDTH = PAGE_WIDTH - 2 * MARGIN

# Advance widths of the standard Helvetica font, in thousandths of the font size; accented letters take the
# width of their base letter, anything else a wide default.
_NARROW = dict.fromkeys(" .,:;!|'/ftIij", 278) | {"l": 222, "i": 222, "j": 222, "'": 191, "r": 333, "-": 333,
                                                   "(": 333, ")": 333, '"': 355, "*": 389}
_WIDTHS = _NARROW | dict.fromkeys("abdeghnopqu0123456789?#$_", 556) | dict.fromkeys("cksvxyzJ", 500) | {
    "m": 833, "w": 722, "A": 667, "B": 667, "C": 722, "D": 722, "E": 667, "F": 611, "G": 778, "H": 722,
    "K": 667, "L": 556, "M": 833, "N": 722, "O": 778, "P": 667, "Q": 778, "R": 722, "S": 667, "T": 611,
    "U": 722, "V": 667, "W": 944, "X": 667, "Y": 667, "Z": 611, "&": 667, "+": 584, "=": 584, "<": 584,
    ">": 584, "%": 889, "@": 1015}
_BASE = str.maketrans("áàâäéèêëíìîïóòôöúùûüñçÁÉÍÓÚÑ¿¡", "aaaaeeeeiiiioooouuuuncAEIOUN?!")

STYLES = {  # kind: (font, size, leading, space before)
    "title": ("F2", 22, 28, 0),
    "section": ("F2", 14, 19, 14),
    "text": ("F1", 10.5, 14, 6),
    "item": ("F1", 10.5, 14, 3),
}


def text_width(text, size, bold):
    scale = 1.08 if bold else 1.0  # the bold face runs a little wider
    return sum(_WIDTHS.get(c, 667) for c in text.translate(_BASE)) * size * scale / 1000


def wrap(text, size, bold, width):
    lines, line = [], ""
    for word in text.split():
        candidate = f"{line} {word}" if line else word
        if line and text_width(candidate, size, bold) > width:
            lines.append(line)
            line = word
        else:
            line = candidate
    return lines + ([line] if line else [])


def parse(source):
    blocks, paragraph = [], []

    def flush():
        if paragraph:
            blocks.append(("text", " ".join(paragraph)))
            paragraph.clear()

    for raw in source.splitlines():
        line = raw.strip()
        if not line:
            flush()
        elif line.startswith("## "):
            flush()
            blocks.append(("section", line[3:]))
        elif line.startswith("# "):
            flush()
            blocks.append(("title", line[2:]))
        elif line.startswith("- "):
            flush()
            blocks.append(("item", line[2:]))
        else:
            paragraph.append(line)
    flush()
    return blocks


def pdf_string(text):
    out = []
    for byte in text.encode("cp1252"):
        char = chr(byte)
        if char in "\\()":
            out.append("\\" + char)
        elif 32 <= byte < 127:
            out.append(char)
        else:
            out.append(f"\\{byte:03o}")
    return "(" + "".join(out) + ")"


def layout(blocks, footer):
    """Returns the content stream of each page."""
    pages, ops, y = [], [], PAGE_HEIGHT - MARGIN

    def new_page():
        nonlocal ops, y
        if ops:
            pages.append(ops)
        ops, y = [], PAGE_HEIGHT - MARGIN

    for kind, text in blocks:
        font, size, leading, before = STYLES[kind]
        indent = 14 if kind == "item" else 0
        lines = wrap(text, size, font == "F2", LINE_WIDTH - indent)
        needed = before + leading * (len(lines) + (2 if kind == "section" else 0))
        if y - needed < MARGIN + 20:
            new_page()
        elif ops:
            y -= before
        for n, line in enumerate(lines):
            y -= leading
            if kind == "item" and n == 0:
                ops.append(f"BT /F1 {size} Tf {MARGIN + 2} {y:.1f} Td {pdf_string(chr(8226))} Tj ET")
            ops.append(f"BT /{font} {size} Tf {MARGIN + indent} {y:.1f} Td {pdf_string(line)} Tj ET")
        if kind == "title":
            y -= 8
            ops.append(f"0.18 0.43 0.71 RG 1.5 w {MARGIN} {y:.1f} m {PAGE_WIDTH - MARGIN} {y:.1f} l S")
    new_page()
    total = len(pages)
    for number, page in enumerate(pages, 1):
        label = f"{footer} {number}/{total}"
        x = PAGE_WIDTH - MARGIN - text_width(label, 9, False)
        page.append(f"0.4 g BT /F1 9 Tf {x:.1f} 30 Td {pdf_string(label)} Tj ET")
    return ["\n".join(page).encode("latin-1") for page in pages]


def write_pdf(path, title, streams):
    objects = []  # object n + 1 is objects[n]

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(b"")
    pages = add(b"")
    font = b"<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding /WinAnsiEncoding >>"
    regular, bold = add(font % b"Helvetica"), add(font % b"Helvetica-Bold")
    kids = []
    for stream in streams:
        content = add(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(stream) + 1, stream))
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R "
                        b"/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> >>"
                        % (pages, PAGE_WIDTH, PAGE_HEIGHT, content, regular, bold)))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages
    objects[pages - 1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
        b" ".join(b"%d 0 R" % k for k in kids), len(kids))
    info = add(b"<< /Title %s /Producer (Ardelux 4 help builder) >>" % pdf_string(title).encode("latin-1"))

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, catalog, info, xref)
    path.write_bytes(bytes(out))


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HELP
    folder.mkdir(parents=True, exist_ok=True)
    for source_name, pdf_name in GUIDES.items():
        blocks = parse((HERE / source_name).read_text(encoding="utf-8"))
        title = next(text for kind, text in blocks if kind == "title")
        write_pdf(folder / pdf_name, title, layout(blocks, "Ardelux 4"))


if __name__ == "__main__":
    main()
