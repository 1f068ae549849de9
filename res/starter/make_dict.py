#!/usr/bin/env python3
"""Writes dict.dat, the dictionary the program starts from, from kinds.txt.

kinds.txt holds the common kinds of Russian normative and legal acts, one a
line in UTF-8. Each becomes what the dictionary's import makes of it: spaces
trimmed and collapsed, upper case, code page 1251; the entries are kept once,
in the dictionary editor's order (byte-wise ascending), and written in the
dict.dat layout: a 32-bit entry count, then each entry behind its length
byte. Run it from any folder; it writes beside itself. The core tests check
that the file is what the program's own import and writer make of the list.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    with open(os.path.join(HERE, 'kinds.txt'), encoding='utf-8') as f:
        kinds = {' '.join(line.split()).upper().encode('cp1251') for line in f}
    kinds.discard(b'')
    entries = sorted(kinds)
    out = bytearray(struct.pack('<I', len(entries)))
    for entry in entries:
        assert len(entry) < 255, entry
        out += bytes([len(entry)]) + entry
    with open(os.path.join(HERE, 'dict.dat'), 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
