"""Demonstration tables of the two DOPE-PW energies (not trained).

dopePW_RAMA reads ./config/dope-PW-RAMA.cfg and eight tables keyed by
one-letter residue codes and atom names; dopePW reads
./config/dope-PW-analysis.cfg and eight tables keyed by integer codes.
Both get the same made-up wells: a wall, then a Gaussian well whose depth
follows a hydropathy scale and the class of the table.
"""
import math
import os

LETTERS = "ARNDCQEGHILKMFPSTWYV"  # pair-list residue codes 0..19 in this order
# Kyte-Doolittle hydropathy, used only to vary the well depth.
HYDROPATHY = dict(zip(LETTERS, [1.8, -4.5, -3.5, -3.5, 2.5, -3.5, -3.5, -0.4, -3.2, 4.5,
                                3.8, -3.9, 1.9, 2.8, -1.6, -0.8, -0.7, -0.9, -1.3, 4.2]))
ATOM_CODES = {"N": 0, "CA": 2, "CB": 3, "C": 6, "O": 7}  # pair-list atom codes
TABLES = ["PW_EE_cont", "PW_HH_cont", "PW_CC_cont", "PW_0EEap_ncont",
          "PW_0EEp_ncont", "PW_0A_ncont", "PW_1A_ncont", "PW_2A_ncont"]
# Well position (A) and relative depth per table.
WELLS = {"PW_EE_cont": (6.5, 0.8), "PW_HH_cont": (5.5, 1.0), "PW_CC_cont": (6.0, 0.6),
         "PW_0EEap_ncont": (5.0, 1.2), "PW_0EEp_ncont": (5.0, 1.1), "PW_0A_ncont": (6.0, 0.7),
         "PW_1A_ncont": (6.5, 0.9), "PW_2A_ncont": (7.0, 0.9)}
BINS = 30
# Bin widths: dopePW_RAMA tables 0..5 cover 15 A, 6 and 7 cover 30 A; the
# pair-list tables 0..2 cover 15 A and 3..7 30 A (the cutoff keys are not set).
RAMA_WIDTH = [0.5] * 6 + [1.0] * 2
LIST_WIDTH = [0.5] * 3 + [1.0] * 5
# The small tables: five residues common in every example decoy.
DEMO_LETTERS = "AILVF"


def well(table, r1, r2, width):
    """30 values at the bin centres (k + 0.5) * width."""
    contact, scale = WELLS[table]
    depth = scale * (0.4 + 0.1 * (HYDROPATHY[r1] + HYDROPATHY[r2] + 9.0) / 2.0)
    values = []
    for k in range(BINS):
        r = (k + 0.5) * width
        wall = min(3.0, ((contact - 2.0) / r) ** 12)
        values.append(wall - depth * math.exp(-((r - contact) / 1.5) ** 2))
    return values


def numbers(values):
    return " ".join("0" if abs(v) < 0.005 else "%.2f" % v for v in values)


def table_text(table, letters, atom_pairs, widths, key):
    """One record per ordered residue pair and atom pair: key, then 30 values."""
    width = widths[TABLES.index(table)]
    return "".join("%s %s\n" % (key(r1, a1, r2, a2), numbers(well(table, r1, r2, width)))
                   for r1 in letters for r2 in letters for a1, a2 in atom_pairs)


def rama_key(r1, a1, r2, a2):
    return "%s %s %s %s" % (r1, a1, r2, a2)


def list_key(r1, a1, r2, a2):
    return "%d %d %d %d" % (LETTERS.index(r1), ATOM_CODES[a1], LETTERS.index(r2), ATOM_CODES[a2])


RAMA_CFG_HEAD = """# Demonstration dopePW_RAMA configuration (see README.md): not a trained potential.
Distance cutoff = 15.0
Distance cutoff non-continuous = 30.0
Number of bins = 30
Energy coefficient = 1.0
"""

LIST_CFG_HEAD = """# Demonstration dopePW configuration (see README.md): not a trained potential.
"""


def configuration(head, folder):
    lines = [head]
    for table in TABLES:
        lines.append("%s_Energy parameter file = ./config/%s/%s.par\n" % (table, folder, table))
        lines.append("%s_Energy coefficient = 1.0\n" % table)
    return "".join(lines)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def write_tables(config, letters, atom_pairs):
    write(os.path.join(config, "dope-PW-RAMA.cfg"), configuration(RAMA_CFG_HEAD, "dope-PW-RAMA"))
    write(os.path.join(config, "dope-PW-analysis.cfg"), configuration(LIST_CFG_HEAD, "dope-PW-analysis"))
    for table in TABLES:
        write(os.path.join(config, "dope-PW-RAMA", table + ".par"),
              table_text(table, letters, atom_pairs, RAMA_WIDTH, rama_key))
        write(os.path.join(config, "dope-PW-analysis", table + ".par"),
              table_text(table, letters, atom_pairs, LIST_WIDTH, list_key))


DESCRIPTION = [
    "- `dope-PW-RAMA.cfg` and `dope-PW-RAMA/`: dopePW_RAMA configuration",
    "  (`-e dopePW_RAMA`) and its eight tables (CA–CA and CB–CB of A, I, L, V, F).",
    "- `dope-PW-analysis.cfg` and `dope-PW-analysis/`: dopePW configuration",
    "  (`-e dopePW`) and its eight integer-coded tables (the same pairs).",
]

BENCH_ROWS = [
    ("dopePW", ["-e", "dopePW"]),
    ("dopePW_RAMA", ["-e", "dopePW_RAMA"]),
]


def write_demo(config):
    write_tables(config, DEMO_LETTERS, [("CA", "CA"), ("CB", "CB")])


def write_full(config):
    """Every ordered residue pair and every pair of N, CA, C, O and CB."""
    atoms = list(ATOM_CODES)
    write_tables(config, LETTERS, [(a1, a2) for a1 in atoms for a2 in atoms])
