#!/usr/bin/env python3
"""Writes the binary files of the demonstration models: the view settings
(N.DPA, 112 bytes: the x variable, up to three y variables and their ranges)
and the table-file pair that VEJTID2 reads (VEJTID2.TAB, 6-byte reals row
by row, and VEJTID2.DEF, its two-line definitions file). The model texts
(N.DMO, N.DVR) and demo.hlp are written by hand."""
import sys
from pathlib import Path

# The 6-byte real and the 112-byte record are the example models' own.
sys.dont_write_bytecode = True  # nothing is left in the models folder
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "models"))
from make_parameters import parameters, real6  # noqa: E402

# x variable, y variables, x range, y ranges: the ranges cover what the
# first 150 steps reach.
VIEWS = {
    # 150 steps of 6 s: 15 minutes, almost six half-lives of 153 s. N and D
    # cross at the half-life; A on a scale of its own, apart from N.
    "HENFALD": ("T", ["N", "D", "A"], (0, 900), [(0, 2000000), (0, 2000000), (0, 15000)]),
    # 30 years in steps of 0.2 year: three cycles of about 10 years.
    "ROV-BYT": ("T", ["H", "R"], (0, 30), [(0, 2400), (0, 240)]),
    # The ten measurements, then the fitted line on to 0.6 kg.
    "MASSFIT2": ("M", ["TT2", "T2FIT", "TT"], (0, 0.6), [(0, 2.4), (0, 2.4), (0, 2.4)]),
    # Five runs of 30 minutes, one for each half-life.
    "HENFALD2": ("T", ["N", "HALV"], (0, 30), [(0, 1000), (0, 1000)]),
    # The same 30 years as ROV-BYT, so that the two graphs compare.
    "ROV-BYT2": ("T", ["H", "R"], (0, 30), [(0, 2400), (0, 240)]),
    # The 30 seconds of the measurement in steps of 0.25 s.
    "VEJTID2": ("T", ["S", "V", "A"], (0, 30), [(0, 300), (0, 16), (-6, 6)]),
}

# A car drives from one traffic light to the next; its position was
# measured every second (time in s, distance in m).
TABLE_COLUMNS = ["TID", "VEJ"]
TABLE_ROWS = [
    (0, 0.0), (1, 0.0), (2, 0.7), (3, 3.0), (4, 8.3), (5, 16.9),
    (6, 28.4), (7, 41.7), (8, 55.6), (9, 69.4), (10, 83.3), (11, 97.2),
    (12, 111.1), (13, 125.0), (14, 138.9), (15, 152.8), (16, 166.7),
    (17, 180.6), (18, 194.4), (19, 208.3), (20, 222.2), (21, 235.2),
    (22, 245.8), (23, 252.7), (24, 256.0), (25, 256.9), (26, 256.9),
    (27, 256.9), (28, 256.9), (29, 256.9), (30, 256.9),
]


def table_files(rows, columns):
    """The data file and the definitions file of a table file."""
    data = b"".join(real6(value) for row in rows for value in row)
    definitions = f"Points {len(rows)}\r\nVARIABLES {','.join(columns)}\r\n"
    return data, definitions.encode("cp865")


if __name__ == "__main__":
    here = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    for model, (x, ys, xr, yrs) in VIEWS.items():
        (here / f"{model}.DPA").write_bytes(parameters(x, ys, xr, yrs))
    assert all(len(row) == len(TABLE_COLUMNS) for row in TABLE_ROWS)
    data, definitions = table_files(TABLE_ROWS, TABLE_COLUMNS)
    (here / "VEJTID2.TAB").write_bytes(data)
    (here / "VEJTID2.DEF").write_bytes(definitions)
