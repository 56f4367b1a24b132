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

  - characters beyond the Basic Multilingual Plane (the CJK Extension planes) go to faces of at most ALIAS_ROOM
    characters, in which each glyph is reached from an alias as well: a surrogate code point, U+D800 onwards in the
    order of the characters. The PDF writer names a glyph only by a character of that plane, and no text holds a
    lone surrogate; the canvas turns the aliases back into the characters when it writes a PDF.

Further sources of a style add the characters the earlier ones lack (a font of the Extension planes after the CJK
font), numbered on after them; a style a further source lacks is drawn emboldened by the program.

Every face draws the source's own glyphs. The layout substitutions (GSUB) are left out: a substituted glyph is
reached by no character and could not be named at all.

The same sources give the same bytes: the head table keeps the source's dates, or takes SOURCE_DATE_EPOCH as
the modification date where that is set; the build time goes nowhere.

usage: printface.py LICENCE_TEXT OUTPUT_FOLDER FAMILY FILE_STEM SOURCE:POSTSCRIPT_NAME:STYLE...
Writes OUTPUT_FOLDER/FILE_STEM[n]-STYLE.otf, family "FAMILY[ n]", for the faces 1 to n of each style, and
OUTPUT_FOLDER/OFL.txt with the licence. A SOURCE is a font collection (.ttc) or a single font file.
usage: printface.py --list FILE_STEM SOURCE:POSTSCRIPT_NAME:STYLE...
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
ALIAS_ROOM = 0xE000 - 0xD800
ALIAS_BASE = 0xD800

# Notices a source's name table leaves out, by its PostScript name.
NOTICES = {
    "HanaMinB": 'Copyright (c) 2011, GlyphWiki Project (kamichi@fonts.jp), with Reserved Font Name "Hanazono Font", '
    '"HanaMinA", "HanaMinB", "花園フォント", "花園明朝A", and "花園明朝B".',
}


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
        basic = [c for c in level if c <= 0xFFFF]
        beyond = [c for c in level if c > 0xFFFF]
        parts += [basic[i : i + PART_SIZE] for i in range(0, len(basic), PART_SIZE)]
        parts += [beyond[i : i + ALIAS_ROOM] for i in range(0, len(beyond), ALIAS_ROOM)]
    return parts


def aliases(codes):
    """The surrogate code points that reach the glyphs of a face's characters beyond the BMP, in their order."""
    beyond = sorted(c for c in codes if c > 0xFFFF)
    return {ALIAS_BASE + i: c for i, c in enumerate(beyond)}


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
            if ALIAS_BASE <= code < ALIAS_BASE + ALIAS_ROOM:
                continue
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
    font = TTFont(source, fontNumber=max(number, 0), lazy=True, recalcBBoxes=False, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = ["kern"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["GSUB", "FFTM"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)
    # The subsetter keeps every character of a kept glyph: the part keeps only its own.
    best = font.getBestCmap()
    mapping = {c: best[c] for c in codes}
    mapping.update({alias: best[c] for alias, c in aliases(codes).items()})
    set_cmap(font, mapping)
    check_one_character_per_glyph(font, family)
    rename(font, family, style, note)
    fix_dates(font)
    font.save(target)
    return f"{Path(target).name}: U+{codes[0]:04X}..U+{codes[-1]:04X}, {len(codes)} characters"


def source_face(source, postscript_name):
    """The number of the named face in the collection (-1 for a single font file) and the face, or None (said once)
    when it is not there."""
    try:
        with open(source, "rb") as f:
            collection = f.read(4) == b"ttcf"
        faces = TTCollection(source, lazy=True).fonts if collection else [TTFont(source, lazy=True)]
    except Exception as e:  # a missing or unreadable file: as a missing face
        print(f"warning: {source} cannot be read ({e}): no print faces from {postscript_name}", file=sys.stderr)
        return None
    for number, face in enumerate(faces):
        if face["name"].getDebugName(6) == postscript_name:
            return (number if collection else -1), face
    print(f"warning: {source} holds no face named {postscript_name}: its print faces are left out", file=sys.stderr)
    return None


def file_name(stem, n, style):
    return f"{stem}{'' if n == 1 else n}-{style}.otf"


def faces_of(face_args, family, out, stem):
    """The parts to write, one job each, for every style in the order given, each further source of a style adding
    the characters the earlier ones lack; and the sources found with their notices."""
    jobs, found = [], []
    numbered, covered = defaultdict(int), defaultdict(set)
    for face_arg in face_args:
        source, postscript_name, style = face_arg.rsplit(":", 2)
        face = source_face(source, postscript_name)
        if face is None:
            continue
        number, font = face
        if style not in numbered:
            for old in out.glob(f"{stem}*-{style}.otf") if out else []:
                old.unlink()
        cmap = {c: g for c, g in font.getBestCmap().items() if c not in covered[style]}
        covered[style].update(cmap)
        parts = parts_of(cmap)
        files = []
        for codes in parts:
            numbered[style] += 1
            n = numbered[style]
            files.append(file_name(stem, n, style))
            jobs.append((source, number, codes, family if n == 1 else f"{family} {n}", style,
                         f"print face {n} from {postscript_name}", str(out / files[-1]) if out else ""))
        notice = NOTICES.get(postscript_name) or font["name"].getDebugName(0) or ""
        found.append((face_arg, postscript_name, Path(source).name, notice, files))
    return jobs, found


def list_faces(stem, face_args):
    for face_arg, _, _, _, files in faces_of(face_args, "", None, stem)[1]:
        print("|".join([face_arg] + files))


def main():
    if sys.argv[1] == "--list":
        list_faces(sys.argv[2], sys.argv[3:])
        return
    licence, out_folder, family, stem = sys.argv[1:5]
    out = Path(out_folder)
    out.mkdir(parents=True, exist_ok=True)
    jobs, found = faces_of(sys.argv[5:], family, out, stem)
    notices = []
    sources = []
    for _, postscript_name, file, notice, _ in found:
        sources.append(f"{postscript_name} ({file})")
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
        f"{', '.join(dict.fromkeys(sources))}: the characters split into faces in which every glyph is reached by "
        "one character (and, beyond the Basic Multilingual Plane, by an alias code point), the layout substitutions "
        "left out, and renamed. They are distributed under the licence below.", 78)
    text += "\n\n" + Path(licence).read_text(encoding="utf-8")
    (out / "OFL.txt").write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
