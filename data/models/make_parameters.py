#!/usr/bin/env python3
"""Writes the parameter files (.par) of the example models: the chosen x and
y variables and their ranges, 112 bytes in the workbench's own layout."""
import math
import struct
import sys
from pathlib import Path


def real6(value):
    """A number as the 6-byte real: exponent + 129, then the mantissa from its
    least significant byte, the sign in the top bit of the last byte."""
    if value == 0:
        return bytes(6)
    mantissa, exponent = math.frexp(abs(value))  # 0.5 <= m < 1
    bits = round(mantissa * 2 ** 40)
    if bits == 2 ** 40:
        bits //= 2
        exponent += 1
    fraction = bits - 2 ** 39  # the hidden bit goes
    if value < 0:
        fraction |= 1 << 39
    return bytes([exponent + 128]) + fraction.to_bytes(5, "little")


def name(text):
    raw = text.encode("cp865")[:15]
    return bytes([len(raw)]) + raw.ljust(15, b"\0")


def parameters(x, ys, xrange, yranges):
    ys = (ys + ["", "", ""])[:3]
    yranges = (yranges + [(0, 10)] * 3)[:3]
    record = name(x) + b"".join(name(y) for y in ys)
    record += real6(xrange[0]) + real6(xrange[1])
    record += b"".join(real6(lo) for lo, _ in yranges)
    record += b"".join(real6(hi) for _, hi in yranges)
    assert len(record) == 112
    return record


MODELS = {
    "fald": ("T", ["Y", "V"], (0, 6), [(0, 100), (-30, 0)]),
    "fjeder": ("T", ["X", "V"], (0, 10), [(-0.1, 0.1), (-0.7, 0.7)]),
    "kast": ("X", ["Y"], (0, 28), [(0, 10)]),
    "pendul": ("T", ["VINKEL", "OMEGA"], (0, 10), [(-1, 1), (-3, 3)]),
    "radon": ("T", ["N", "AKTIVITET"], (0, 20), [(0, 1000000), (0, 200000)]),
    "tanke": ("T", ["HA", "HB"], (0, 10), [(0, 100), (0, 100)]),
}

if __name__ == "__main__":
    assert real6(1.0) == bytes([0x81, 0, 0, 0, 0, 0])
    here = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    for model, (x, ys, xr, yrs) in MODELS.items():
        (here / f"{model}.par").write_bytes(parameters(x, ys, xr, yrs))
