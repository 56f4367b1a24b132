#!/usr/bin/env python3
"""Derives the print faces the page canvas draws its text with, from one face of an installed CJK font collection.

A PDF names every drawn glyph by the one character its font's character map gives for it (the lowest one, when
several characters share the glyph). The CJK fonts draw 胶 and 㬵, ❶ and ➊, 入 and ⼊ with one glyph each, so text
drawn in them reads back as other characters. The print faces split the font's characters into faces in each of
which every glyph is reached by exactly one character, and every character is in exactly one face:

  - of the characters sharing a glyph the first by preference goes with the font's other characters: ASCII and
    Latin-1, then the CJK Unified Ideographs U+4E00-U+9FFF, then the rest (ordinary before compatibility and radical
    forms, lower code point first); the second goes to a face of second characters, and so on;
  - no face holds more than PART_SIZE characters: the PDF writer's map from glyphs back to characters goes wrong
    for a face of which a document uses more than about 12,000 glyphs.

Every face draws the source's own glyphs. The layout substitutions (GSUB) are left out: a substituted glyph is
reached by no character and could not be named at all.

The same sources give the same bytes: the head table keeps the source's dates, or takes SOURCE_DATE_EPOCH as
the modification date where that is set; the build time goes nowhere.

usage: printface.py LICENCE_TEXT OUTPUT_FOLDER FAMILY FILE_STEM SOURCE.ttc:POSTSCRIPT_NAME:STYLE...
Writes OUTPUT_FOLDER/FILE_STEM[n]-STYLE.otf, family "FAMILY[ n]", for the faces 1 to n of each source face, and
OUTPUT_FOLDER/OFL.txt with the licence.
usage: printface.py --list FILE_STEM SOURCE.ttc:POSTSCRIPT_NAME:STYLE...
Prints, for each source face found, one line: the argument, then the file names it gives, separated by "|". A
source face that is not there is named once on the error output and left out.
"""

import os
import sys
import textwrap
import unicodedata
from collections import defaultdict
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont
from fontTools.misc.timeTools import epoch_diff
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

PART_SIZE = 8000


def preference(code):
    if code <= 0xFF:
        group = 0
    elif 0x4E00 <= code <= 0x9FFF:
        group = 1
    else:
        group = 2
    char = chr(code)
    stand_in = 0x2E80 <= code <= 0x2FDF or unicodedata.normalize("NFKC", char) != char
    return (group, stand_in, code)


def parts_of(cmap):
    """The characters of each face: lists of code points, every glyph reached once in each."""
    by_glyph = defaultdict(list)
    for code, glyph in cmap.items():
        by_glyph[glyph].append(code)
    levels = []
    for codes in by_glyph.values():
        codes.sort(key=preference)
        for n, code in enumerate(codes):
            while len(levels) <= n:
                levels.append([])
            levels[n].append(code)
    parts = []
    for level in levels:
        level.sort()
        parts += [level[i : i + PART_SIZE] for i in range(0, len(level), PART_SIZE)]
    return parts


def rename(font, family, style, note):
    name = font["name"]
    full = family if style == "Regular" else f"{family} {style}"
    postscript = family.replace(" ", "") + "-" + style
    keep = {0, 7, 8, 9, 11, 12, 13, 14}
    name.names = [n for n in name.names if n.nameID in keep]
    for name_id, text in ((1, family), (2, style), (3, f"{postscript};{note}"), (4, full), (5, "Version 1.0"),
                          (6, postscript)):
        name.setName(text, name_id, 3, 1, 0x409)
        name.setName(text, name_id, 1, 0, 0)


def set_cmap(font, mapping):
    """Format 4 subtables for the BMP and format 12 ones for all, under the Unicode and the Windows platform."""
    tables = []
    bmp = {c: g for c, g in mapping.items() if c <= 0xFFFF}
    for platform, encoding, fmt, chars in ((0, 3, 4, bmp), (3, 1, 4, bmp), (0, 4, 12, mapping), (3, 10, 12, mapping)):
        t = CmapSubtable.newSubtable(fmt)
        t.platformID, t.platEncID, t.language = platform, encoding, 0
        t.cmap = dict(chars)
        tables.append(t)
    font["cmap"].tables = tables


def check_one_character_per_glyph(font, family):
    for table in font["cmap"].tables:
        seen = {}
        for code, glyph in table.cmap.items():
            if glyph in seen:
                raise SystemExit(f"{family}: U+{seen[glyph]:04X} and U+{code:04X} share glyph {glyph}")
            seen[glyph] = code


def fix_dates(font):
    """The source's dates, or SOURCE_DATE_EPOCH as the modification date: never the time of the build."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH", "").strip()
    if epoch.isdigit():
        font["head"].modified = int(epoch) - epoch_diff


def write_part(source, number, codes, family, style, note, target):
    # Bounds are not worked out again: the source's hold for every part, and it would mean drawing each glyph.
    font = TTFont(source, fontNumber=number, lazy=True, recalcBBoxes=False, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = ["kern"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["GSUB"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)
    # The subsetter keeps every character of a kept glyph: the part keeps only its own.
    best = font.getBestCmap()
    set_cmap(font, {c: best[c] for c in codes})
    check_one_character_per_glyph(font, family)
    rename(font, family, style, note)
    fix_dates(font)
    font.save(target)
    return f"{Path(target).name}: U+{codes[0]:04X}..U+{codes[-1]:04X}, {len(codes)} characters"


def source_face(source, postscript_name):
    """The number of the named face in the collection and the face, or None (said once) when it is not there."""
    try:
        collection = TTCollection(source, lazy=True)
    except Exception as e:  # a missing or unreadable file: as a missing face
        print(f"warning: {source} cannot be read ({e}): no print faces from {postscript_name}", file=sys.stderr)
        return None
    for number, face in enumerate(collection.fonts):
        if face["name"].getDebugName(6) == postscript_name:
            return number, face
    print(f"warning: {source} holds no face named {postscript_name}: its print faces are left out", file=sys.stderr)
    return None


def file_name(stem, n, style):
    return f"{stem}{'' if n == 1 else n}-{style}.otf"


def faces_of(source, postscript_name, family, style, out, stem):
    """The parts of one source face to write and the source's copyright notice; None when the face is not there."""
    found = source_face(source, postscript_name)
    if found is None:
        return None
    number, face = found
    notice = face["name"].getDebugName(0) or ""
    parts = parts_of(face.getBestCmap())
    for old in out.glob(f"{stem}*-{style}.otf"):
        old.unlink()
    jobs = []
    for n, codes in enumerate(parts, start=1):
        jobs.append((source, number, codes, family if n == 1 else f"{family} {n}", style,
                     f"print face {n} of {len(parts)} from {postscript_name}", str(out / file_name(stem, n, style))))
    return jobs, notice


def list_faces(stem, face_args):
    for face_arg in face_args:
        source, postscript_name, style = face_arg.rsplit(":", 2)
        found = source_face(source, postscript_name)
        if found is not None:
            count = len(parts_of(found[1].getBestCmap()))
            print("|".join([face_arg] + [file_name(stem, n, style) for n in range(1, count + 1)]))


def main():
    if sys.argv[1] == "--list":
        list_faces(sys.argv[2], sys.argv[3:])
        return
    licence, out_folder, family, stem = sys.argv[1:5]
    out = Path(out_folder)
    out.mkdir(parents=True, exist_ok=True)
    notices = []
    sources = []
    jobs = []
    for face_arg in sys.argv[5:]:
        source, postscript_name, style = face_arg.rsplit(":", 2)
        found = faces_of(source, postscript_name, family, style, out, stem)
        if found is None:
            continue
        more, notice = found
        jobs += more
        sources.append(f"{postscript_name} ({Path(source).name})")
        if notice not in notices:
            notices.append(notice)
    # A few seconds a face: the faces are written side by side.
    if jobs:
        with ProcessPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
            for line in pool.map(write_part, *zip(*jobs)):
                print(line)
    text = "\n".join(notices) + "\n\n"
    text += textwrap.fill(
        f"The faces {stem}*.otf (family \"{family}\" and \"{family} 2\" onwards) are Modified Versions of "
        f"{', '.join(sources)}: the characters split into faces in which every glyph is reached by one character, "
        "the layout substitutions left out, and renamed. They are distributed under the licence below.", 78)
    text += "\n\n" + Path(licence).read_text(encoding="utf-8")
    (out / "OFL.txt").write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
