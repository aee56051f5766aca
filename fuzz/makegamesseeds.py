#!/usr/bin/env python3
"""Writes seed inputs for the "Games" bytes target from the record seeds:

    fuzz/makegamesseeds.py fuzz/corpus/record fuzz/corpus/games

Each seed names one to four records by occurrences at their first entries (both kinds, both
sides to move), with the records after the "Games" bytes as cb_fuzz_games reads them (the record of
each occurrence in its place).
"""
import os
import struct
import sys


def seed(flags, entries, records):
    games = b"".join(struct.pack("<I", (gid & 0xFFFFFF) | (entry << 24)) for gid, entry in entries)
    return bytes([flags]) + struct.pack("<H", len(games)) + games + b"\xff\xff\xff".join(records)


def main():
    source, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    records = []
    for name in sorted(os.listdir(source)):
        with open(os.path.join(source, name), "rb") as f:
            records.append(f.read().split(b"\0\0")[0])
    count = 0
    for i in range(0, min(len(records), 48), 4):
        group = records[i:i + 4]
        for flags in range(4):
            entries = [(g + 1, e) for g in range(len(group)) for e in (1, 2, 5)]
            with open(os.path.join(out, f"seed{count:03}"), "wb") as f:
                f.write(seed(flags, entries, [group[gid - 1] for gid, _ in entries]))
            count += 1
    # An entry past the end of its game, a game without a record, a trailing part of 3 bytes.
    with open(os.path.join(out, "edges"), "wb") as f:
        f.write(seed(0, [(1, 255), (2, 1)], [records[0]]) + b"")
    with open(os.path.join(out, "short"), "wb") as f:
        f.write(bytes([1, 3, 0]) + b"\x01\x00\x00")
    print(f"{count + 2} seeds written to {out}")


if __name__ == "__main__":
    main()
