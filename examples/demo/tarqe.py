"""Demonstration tables of the Tarqe CA-trace energies (not trained).

Smooth wells at the CA-CA distances of helices and strands, contact
energies and distances that follow a hydrophobicity scale and a residue
size, and a contact profile that favours a type-dependent number of
contacts.  Also the side-chain centroid offsets (sidechain.comm) that
completion needs to place the "SG" centroids the pair, profile and
electrostatic energies read.
"""
import math
import os

# Tarqe residue order: every table is indexed by these one-letter codes.
ORDER = "GASCVTIPMDNLKEQRHFYW"
THREE = {"G": "GLY", "A": "ALA", "S": "SER", "C": "CYS", "V": "VAL", "T": "THR", "I": "ILE", "P": "PRO",
         "M": "MET", "D": "ASP", "N": "ASN", "L": "LEU", "K": "LYS", "E": "GLU", "Q": "GLN", "R": "ARG",
         "H": "HIS", "F": "PHE", "Y": "TYR", "W": "TRP"}
# Kyte-Doolittle hydropathy, used only to vary the made-up values.
HYDROPATHY = {"G": -0.4, "A": 1.8, "S": -0.8, "C": 2.5, "V": 4.2, "T": -0.7, "I": 4.5, "P": -1.6, "M": 1.9,
              "D": -3.5, "N": -3.5, "L": 3.8, "K": -3.9, "E": -3.5, "Q": -3.5, "R": -4.5, "H": -3.2,
              "F": 2.8, "Y": -1.3, "W": -0.9}
# Rough side-chain size (A): centroid offset from CA and contact reach.
SIZE = {"G": 0.0, "A": 1.0, "S": 1.2, "C": 1.4, "V": 1.6, "T": 1.6, "I": 2.0, "P": 1.4, "M": 2.3, "D": 1.8,
        "N": 1.8, "L": 2.1, "K": 2.6, "E": 2.2, "Q": 2.3, "R": 2.9, "H": 2.2, "F": 2.5, "Y": 2.7, "W": 2.9}


def fmt(values):
    return " ".join("%.3f" % v for v in values) + "\n"


def gauss(x, centre, width):
    return math.exp(-((x - centre) / width) ** 2)


def pair_scale(a, b):
    """0.5 .. 1.5 with the pair's mean hydropathy."""
    return 1.0 + (HYDROPATHY[a] + HYDROPATHY[b]) / 18.0


def pair_table(lines, per_line, cell):
    """A CA13/CA14/CA15 file: per residue pair a header, then the bins."""
    out = []
    for a in ORDER:
        for b in ORDER:
            out.append("%s %s\n" % (a, b))
            values = [cell(a, b, k) for k in range(lines * per_line)]
            for line in range(lines):
                out.append(fmt(values[line * per_line:(line + 1) * per_line]))
    return "".join(out)


def ca13(a, b, slot):
    # Slot 0: (i, i+2) below 6.03 A (helix-like), slot 1: extended.
    return round(-0.3 * pair_scale(a, b) if slot == 0 else -0.1 * pair_scale(a, b), 3)


def ca14_value(helix, strand):
    """Bins of the signed (i, i+3) distance: x = bin - 11 (A)."""
    def cell(a, b, k):
        x = k - 11.0
        return -(helix * gauss(x, 5.2, 1.2) + strand * gauss(x, -9.5, 1.5)) * pair_scale(a, b) + 0.2
    return cell


def ca15_value(helix, strand):
    """Bins of the (i, i+4) distance: d = bin + 1 (A)."""
    def cell(a, b, k):
        d = k + 1.0
        return -(helix * gauss(d, 6.2, 1.2) + strand * gauss(d, 12.5, 1.8)) * pair_scale(a, b) + 0.2
    return cell


def contact3():
    """Six blocks: energies of orientation classes 0, 1, 2, then contact
    distances of the same classes, each 20 labelled rows of 20 partners."""
    out = ["# demonstration contact energies and distances (not trained)\n"]
    for block in range(6):
        if block:
            out.append("#\n#\n")
        k = block % 3
        for r in ORDER:
            if block < 3:
                row = [-0.4 * pair_scale(r, c) + 0.1 * k for c in ORDER]
            else:
                row = [3.5 + SIZE[r] + SIZE[c] - 0.3 * k for c in ORDER]
            out.append(r + " " + fmt(row))
    return "".join(out)


def contact_profile():
    """Per type: nine blocks (class-2 count x) of nine lines (class-1 count
    y) of nine values (class-0 count z); the best total grows with the
    hydropathy."""
    out = []
    for r in ORDER:
        best = 2.0 + (HYDROPATHY[r] + 4.5) / 3.0
        out.append("%s\n" % r)
        for x in range(9):
            for y in range(9):
                out.append(fmt([0.08 * (x + y + z - best) ** 2 - 0.5 for z in range(9)]))
            out.append("#\n")
        out.append("#\n")
    return "".join(out)


def sidechain():
    """Centroid offsets in the frame of three CA atoms: along the next-minus-
    previous direction, the plane normal and outwards in the plane; wide
    CA angle first, then narrow."""
    out = []
    for letter in ORDER:
        s = SIZE[letter]
        if s == 0.0:
            continue
        out.append("%s\n%s" % (THREE[letter], fmt([0.0, -0.8 * s, 1.2 * s, 0.0, -1.0 * s, 1.0 * s])))
    return "".join(out)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


DESCRIPTION = [
    "- `CA13.comm`, `CA14*.comm`, `CA15*.comm`: Tarqe short-range tables",
    "  (`-e tarqe_short13`, `tarqe_short14`, `tarqe_short15`; `CA15.comm` also",
    "  feeds `tarqe_pair`), wells at helix and strand CA-CA distances.",
    "- `contact3.comm` and `contact_profile.comm`: Tarqe contact energies and",
    "  distances (`-e tarqe_pair`) and contact profile (`-e tarqe_profile`,",
    "  `tarqe_cocn`).",
    "- `sidechain.comm`: side-chain centroid offsets used by completion to",
    "  place the centroids of the Tarqe pair, profile and electrostatic terms.",
]

BENCH_ROWS = [(name, ["-e", name]) for name in (
    "tarqe_short13", "tarqe_short14", "tarqe_short15", "tarqe_stiff", "tarqe_hb", "tarqe_pair",
    "tarqe_electro", "tarqe_profile", "tarqe_cocn")]


def write_demo(config):
    """The tables have a fixed size, so the demonstration ones are full size."""
    write(os.path.join(config, "CA13.comm"), pair_table(1, 2, ca13))
    write(os.path.join(config, "CA14.comm"), pair_table(3, 8, ca14_value(1.0, 1.0)))
    write(os.path.join(config, "CA14h.comm"), pair_table(3, 8, ca14_value(2.0, 0.0)))
    write(os.path.join(config, "CA14s.comm"), pair_table(3, 8, ca14_value(0.0, 2.0)))
    write(os.path.join(config, "CA15.comm"), pair_table(2, 8, ca15_value(1.0, 1.0)))
    write(os.path.join(config, "CA15h.comm"), pair_table(2, 8, ca15_value(2.0, 0.0)))
    write(os.path.join(config, "CA15s.comm"), pair_table(2, 8, ca15_value(0.0, 2.0)))
    write(os.path.join(config, "contact3.comm"), contact3())
    write(os.path.join(config, "contact_profile.comm"), contact_profile())
    write(os.path.join(config, "sidechain.comm"), sidechain())
