#!/usr/bin/env python3
"""Writes code_page_texts.txt beside it: texts in each Windows code page that books in the Access 97
format are written in, as stored (bytes) and as Python's codecs read them (UTF-8), each ending in
a combining sequence where the code page has combining marks, else in a character of the upper
half. One line a text: code page, a name, the stored bytes in hex, the text in UTF-8 in hex.
Run once; the file is kept in the repository."""

import pathlib

# Texts as Python strings; each is encoded with the code page, so what the page cannot hold is
# not used.
TEXTS = {
    874: [("Thai, a tone mark last", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35 \u0e01\u0e48"),
          ("Thai, a vowel above last", "\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22 \u0e17\u0e35\u0e48")],
    932: [("Japanese, kanji last", "\u65e5\u672c\u8a9e\u306e\u672c"),
          ("Japanese, voiced kana last", "\u30c6\u30ad\u30b9\u30c8 \u30ac"),
          ("half-width katakana last", "abc \uff76\uff9e")],
    936: [("Chinese, simplified", "\u4e2d\u6587\u6587\u672c")],
    949: [("Korean", "\ud55c\uad6d\uc5b4 \ubb38\uc7a5")],
    950: [("Chinese, traditional", "\u4e2d\u6587\u66f8")],
    1250: [("Czech, a caron last", "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148")],
    1251: [("Russian, a short i last", "\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0439")],
    1252: [("French, an accent last", "Caf\u00e9 na\u00efve \u00e9t\u00e9"),
           ("the euro sign last", "5 \u20ac")],
    1253: [("Greek, a tonos last", "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u03ac")],
    1254: [("Turkish, a dotless i last", "T\u00fcrk\u00e7e \u011f\u0131")],
    1255: [("Hebrew, letters only", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"),
           ("Hebrew, a point last", "\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd \u05e2\u05d5\u05b9\u05dc\u05b8\u05dd\u05b0"),
           ("Hebrew, a letter with two points last", "\u05d1\u05bc\u05b8")],
    1256: [("Arabic, letters only", "\u0633\u0644\u0627\u0645"),
           ("Arabic, a haraka last", "\u0633\u064e\u0644\u064e\u0627\u0645\u064c")],
    1257: [("Lithuanian, an ogonek last", "\u0160iandien \u0117\u0173")],
    1258: [("Vietnamese, a tone mark last", "Ti\u00ea\u0301ng Vi\u00ea\u0323t"),
           ("Vietnamese, a letter only", "Vi\u00ea"),
           ("Vietnamese, a hook above last", "a\u0309"),
           ("Vietnamese, two texts of a tilde", "\u00f4\u0303 o\u0303")],
}

lines = []
for page, texts in TEXTS.items():
    codec = "cp%d" % page
    for name, text in texts:
        stored = text.encode(codec)
        assert stored.decode(codec) == text, (page, name)
        lines.append("%d\t%s\t%s\t%s" % (page, name, stored.hex(), stored.decode(codec).encode("utf-8").hex()))
    if page not in (932, 936, 949, 950):
        upper = bytearray()
        for b in range(0x80, 0x100):
            try:
                bytes([b]).decode(codec)
                upper.append(b)
            except UnicodeDecodeError:
                pass
        lines.append("%d\t%s\t%s\t%s" % (page, "every defined byte of the upper half", upper.hex(),
                                          bytes(upper).decode(codec).encode("utf-8").hex()))

target = pathlib.Path(__file__).resolve().parent / "code_page_texts.txt"
target.write_text("\n".join(lines) + "\n")
