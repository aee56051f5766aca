#!/usr/bin/env python3
"""Cuts PDN files into small seed inputs for the pdn fuzz target: the first few games of each
file, a few games at a time, each piece at most 8 KB.

    fuzz/makepdnseeds.py OUTFOLDER FILE.pdn...
"""
import os
import re
import sys


def pieces(data, games_per_piece=3, count=4, limit=8192):
    starts = [m.start() for m in re.finditer(rb'(?m)^\[Event ', data)] or [0]
    starts.append(len(data))
    out = []
    for i in range(0, min(len(starts) - 1, games_per_piece * count), games_per_piece):
        piece = data[starts[i]:starts[min(i + games_per_piece, len(starts) - 1)]]
        if piece.strip():
            out.append(piece[:limit])
    return out


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for path in sys.argv[2:]:
        with open(path, 'rb') as f:
            data = f.read()
        name = os.path.splitext(os.path.basename(path))[0]
        for n, piece in enumerate(pieces(data)):
            with open(os.path.join(folder, f'{name}_{n}.pdn'), 'wb') as f:
                f.write(piece)


if __name__ == '__main__':
    main()
