#!/usr/bin/env python3
"""Writes data/Language/English.xml and Castellano.xml (or into the folder given) from texts.tsv.

Each language file is laid out exactly as the program's own XML writer lays it out (UTF-16LE with a byte-order
mark, the declaration line, one child per text), so that a file read and written back by the program is unchanged.
Text n is the child at position n; every child is named n + 101, the name by which English texts are looked up.
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
DATA = HERE.parent.parent / "data" / "Language"
LANGUAGES = ["English", "Castellano"]
DECLARATION = '<?xml version="1.0" encoding="utf-8"?>\n'


def escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;").replace("'", "&apos;"))


def read_table():
    texts = {}
    for line_number, line in enumerate((HERE / "texts.tsv").read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 1 + len(LANGUAGES):
            raise SystemExit(f"texts.tsv:{line_number}: expected {1 + len(LANGUAGES)} fields, got {len(fields)}")
        number = int(fields[0])
        if number in texts:
            raise SystemExit(f"texts.tsv:{line_number}: text {number} given twice")
        values = [field.strip() for field in fields[1:]]
        if any(value != field for value, field in zip(values, fields[1:])):
            raise SystemExit(f"texts.tsv:{line_number}: leading or trailing blanks are dropped by the reader")
        texts[number] = values
    return texts


def write_language(folder, name, column, texts):
    lines = [DECLARATION, f"<{name}>\n"]
    for number in range(max(texts) + 1):
        text = texts.get(number, [""] * len(LANGUAGES))[column]
        element = str(number + 101)
        lines.append(f"\t<{element}>{escape(text)}</{element}>\n" if text else f"\t<{element}/>\n")
    lines.append(f"</{name}>\n")
    (folder / f"{name}.xml").write_bytes(b"\xff\xfe" + "".join(lines).encode("utf-16-le"))


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else DATA
    texts = read_table()
    folder.mkdir(parents=True, exist_ok=True)
    for column, name in enumerate(LANGUAGES):
        write_language(folder, name, column, texts)


if __name__ == "__main__":
    main()
