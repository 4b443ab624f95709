#!/usr/bin/env python3
"""Writes the ISO 8859 code pages the terminal's fonts use, from Python's codecs.

One line per code page: its Windows number, then 256 entries, the Unicode
code point of each byte in hex, or -1 where the code page leaves the byte
undefined. The renderer's tests compare its byte-to-UTF-16 tables with this
independent decoder.

Usage: iso8859_tables.py > iso8859_tables.txt
"""
import codecs

PAGES = [(28591, "iso8859_1"), (28592, "iso8859_2"), (28594, "iso8859_4"), (28595, "iso8859_5"),
         (28597, "iso8859_7"), (28599, "iso8859_9"), (28605, "iso8859_15")]

for number, name in PAGES:
    decoder = codecs.lookup(name)
    entries = []
    for byte in range(256):
        try:
            text = decoder.decode(bytes([byte]))[0]
            entries.append("%x" % ord(text))
        except UnicodeDecodeError:
            entries.append("-1")
    print(number, " ".join(entries))
