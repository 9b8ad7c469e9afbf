"""Demonstration data files of the dDFIRE energy (not trained).

dDFIRE converts observed pair counts into energies when it starts, so these
files hold made-up *counts*: the ideal-gas expectation of each 0.5 A
distance bin, times a smooth radial shape (an excluded core, a contact
peak), and for the orientation blocks six angle-bin counts that lean one
way.  The demo groups the 167 atom types into a few kinds; the benchmark
tables give every atom type its own kind.
"""
import math
import os

# Residue types and their heavy atoms in the order of the dDFIRE topology
# (the 167 atom types are numbered through this list).
TOPOLOGY = [
    ("ALA", ""), ("CYS", "SG"), ("ASP", "CG OD1 OD2"), ("GLU", "CG CD OE1 OE2"),
    ("PHE", "CG CD1 CD2 CE1 CE2 CZ"), ("GLY", None), ("HIS", "CG ND1 CD2 CE1 NE2"),
    ("ILE", "CG1 CG2 CD1"), ("LYS", "CG CD CE NZ"), ("LEU", "CG CD1 CD2"), ("MET", "CG SD CE"),
    ("ASN", "CG OD1 ND2"), ("PRO", "CG CD"), ("GLN", "CG CD OE1 NE2"), ("ARG", "CG CD NE CZ NH1 NH2"),
    ("SER", "OG"), ("THR", "OG1 CG2"), ("VAL", "CG1 CG2"), ("TRP", "CG CD1 CD2 NE1 CE2 CE3 CZ2 CZ3 CH2"),
    ("TYR", "CG CD1 CD2 CE1 CE2 CZ OH"),
]
BINS = 30
ANGLES = 6


def atom_types():
    """(residue, atom) of the 167 atom types, in type order."""
    out = []
    for residue, side in TOPOLOGY:
        atoms = ["N", "CA", "C", "O"] + ([] if side is None else ["CB"] + side.split())
        out += [(residue, atom) for atom in atoms]
    return out


def is_polar(atom):
    return atom[0] in "NO"


def demo_class(atom):
    """Kind of an atom in the small demonstration tables."""
    if atom in ("N", "CA", "C", "O", "CB"):
        return atom
    return {"N": "side N", "O": "side O", "S": "S"}.get(atom[0], "side C")


DEMO_KINDS = ["N", "CA", "C", "O", "CB", "side C", "side N", "side O", "S"]


def kinds_of(group):
    """[(kind name, polar?, [(residue, atom), ...])] in kind order."""
    types = atom_types()
    if group == "full":
        return [("%s %s" % t, is_polar(t[1]), [t]) for t in types]
    return [(k, k in ("N", "O", "side N", "side O"), [t for t in types if demo_class(t[1]) == k])
            for k in DEMO_KINDS]


def amino_dat(kinds):
    lines = ["# dDFIRE atom kinds and polar types (demonstration, not trained)"]
    for _, polar, members in kinds:
        for n, (residue, atom) in enumerate(members):
            lines.append("ATOM %s %s %d %d" % (residue, atom, 0 if n == 0 else 1, 1 if polar else 0))
    lines.append("END")
    return "\n".join(lines) + "\n"


def radial_shape(r, contact, depth):
    """Observed over ideal-gas ratio at distance r: nothing below an
    excluded core, a peak at `contact`, 1 far away."""
    if r < contact - 1.6:
        return 0.0
    core = 1.0 - math.exp(-((r - contact + 1.6) / 0.6) ** 2)
    return core * (1.0 + depth * math.exp(-((r - contact) / 1.2) ** 2))


def pair_counts(kinds):
    """counts[b][a][c] (symmetric, integers)."""
    n = len(kinds)
    # A smooth made-up contact distance and depth per kind pair.
    contact = [[3.6 + 0.4 * ((a * 7 + c * 7) % 5) / 4.0 for c in range(n)] for a in range(n)]
    depth = [[0.5 + 1.5 * (((a + 1) * (c + 1)) % 7) / 6.0 for c in range(n)] for a in range(n)]
    reference = [[2000 + 37 * ((a * 13 + c * 13) % 11) for c in range(n)] for a in range(n)]
    counts = []
    for b in range(BINS):
        r = (b + 0.5) * 0.5
        ideal = (r / 14.75) ** 1.61
        counts.append([[int(round(reference[a][c] * ideal * radial_shape(r, contact[a][c], depth[a][c])))
                        for c in range(n)] for a in range(n)])
    return counts


def angle_counts(seed, b):
    """Six angle-bin counts leaning toward one end; none below 2 A."""
    if b < 4:
        return [0] * ANGLES
    lean = 0.6 * math.sin(0.7 * seed + 0.3 * b)
    return [int(round(100 * (1.0 + lean * (t - 2.5) / 2.5))) for t in range(ANGLES)]


def dfire_1(kinds):
    n = len(kinds)
    polar = [k for k, (_, p, _) in enumerate(kinds) if p]
    npolar = len(polar)
    counts = pair_counts(kinds)
    out = []
    for b in range(BINS):
        out.append("bin %d: %.2f A\n" % (b, (b + 0.5) * 0.5))
        out += [" ".join(map(str, row)) + "\n" for row in counts[b]]
    out.append("Nobs0: totals per bin\n")
    out += [" ".join(str(sum(counts[b][a][c] for a in range(n))) for c in range(n)) + "\n" for b in range(BINS)]
    out.append("atom-vector counts\n")
    for b in range(BINS):
        out.append("bin %d:\n" % b)
        for p in range(npolar):
            out.append(" ".join(" ".join(map(str, angle_counts(p * 31 + c, b))) for c in range(n)) + "\n")
    out.append("vector-vector counts\n")
    for b in range(BINS):
        out.append("bin %d:\n" % b)
        for p in range(npolar):
            out.append(" ".join(" ".join(map(str, angle_counts(min(p, q) * 17 + max(p, q), b)))
                                for q in range(npolar)) + "\n")
    return "".join(out)


DDFIRE_CFG = """# Demonstration dDFIRE weights (see README.md): not a trained potential.
P_COEFFICIENT=0.5
Q_COEFFICIENT=0.5
PQ_COEFFICIENT=0.5
"""


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def write_tables(config, group):
    kinds = kinds_of(group)
    write(os.path.join(config, "amino.dat"), amino_dat(kinds))
    write(os.path.join(config, "dfire.1"), dfire_1(kinds))
    write(os.path.join(config, "dDFIRE.cfg"), DDFIRE_CFG)


DESCRIPTION = [
    "- `amino.dat`, `dfire.1` and `dDFIRE.cfg`: dDFIRE atom kinds (nine kinds",
    "  grouping the 167 atom types: backbone N, CA, C, O, CB and side-chain",
    "  C, N, O, S; the N and O kinds polar), made-up pair and orientation",
    "  counts, and the three orientation weights (`-e dDFIRE`).",
]

BENCH_ROWS = [
    ("dDFIRE", ["-e", "dDFIRE"]),
]


def write_demo(config):
    write_tables(config, "demo")


def write_full(config):
    """167 kinds, one per atom type; 58 polar types."""
    write_tables(config, "full")
