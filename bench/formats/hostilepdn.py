#!/usr/bin/env python3
"""Imports hostile PDN files with crownbook-cli and prints, for each, what the import said, its
time and the peak memory of the process: a 50 MB line of moves, a 50 MB tag value and comment,
a tag of a megabyte, ten thousand nested variations, a megabyte of NUL bytes, invalid UTF-8.

    bench/formats/hostilepdn.py build/app/crownbook-cli
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

MB = 1024 * 1024


def files():
    yield "50 MB tag value", '[Event "%s"]\n\n11-15 23-19 *\n' % ("x" * 50 * MB)
    yield "50 MB comment", '[Event "e"]\n\n11-15 {%s} 23-19 *\n' % ("x" * 50 * MB)
    yield "50 MB line of moves", '[Event "e"]\n\n' + "11-15 23-19 " * (50 * MB // 12) + "*\n"
    yield "50 MB line of one symbol", '[Event "e"]\n\n11-15 ' + "x" * 50 * MB + " *\n"
    yield "1 MB tag value", '[Event "%s"]\n\n11-15 23-19 *\n' % ("y" * MB)
    yield "10,000 nested variations", '[Event "e"]\n\n11-15 ' + "(9-13 " * 10000 + ")" * 10000 + " 23-19 *\n"
    yield "10,000 nested empty variations", '[Event "e"]\n\n11-15 ' + "(" * 10000 + ")" * 10000 + " 23-19 *\n"
    yield "1 MB of NUL bytes", b"\0" * MB
    yield "NUL in a tag", b'[Event "a\0b"]\n\n11-15 23-19 *\n'
    yield "invalid UTF-8", b'[Event "\xff\xfe\xc3("]\n\n11-15 {\xed\xa0\x80} 23-19 *\n'


def main():
    cli = sys.argv[1] if len(sys.argv) > 1 else "build/app/crownbook-cli"
    with tempfile.TemporaryDirectory() as folder:
        print(f"{'file':34} {'seconds':>8} {'peak MB':>8}  output")
        for name, text in files():
            pdn = os.path.join(folder, "in.pdn")
            with open(pdn, "wb") as out:
                out.write(text if isinstance(text, bytes) else text.encode())
            library = os.path.join(folder, "lib.db")
            if os.path.exists(library):
                os.remove(library)
            subprocess.run([cli, "new-library", library], check=True, capture_output=True)
            # The peak of each import alone: a child of its own, measured by its own rusage.
            script = (
                "import resource,subprocess,sys,time\n"
                "t=time.monotonic();r=subprocess.run(sys.argv[1:],capture_output=True,text=True,errors='replace')\n"
                "e=time.monotonic()-t;m=resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss/1024\n"
                "print(f'{e:.2f} {m:.0f} '+(r.stdout+r.stderr).strip().replace(chr(10),' | ')[:150])\n"
            )
            result = subprocess.run([sys.executable, "-c", script, cli, "import-pdn", library, pdn],
                                    capture_output=True, text=True)
            seconds, peak, said = result.stdout.strip().split(" ", 2)
            print(f"{name:34} {seconds:>8} {peak:>8}  {said}")


if __name__ == "__main__":
    main()
