"""Demonstration tables of the DOPE and DopeBeta energies (not trained).

Smooth Lennard-Jones-like wells whose depth follows a hydrophobicity scale.
"""
import math
import os

RESIDUES = ["ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE",
            "LEU", "LYS", "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL"]
# Kyte-Doolittle hydropathy, used only to vary the well depth.
HYDROPATHY = {"ALA": 1.8, "ARG": -4.5, "ASN": -3.5, "ASP": -3.5, "CYS": 2.5, "GLN": -3.5,
              "GLU": -3.5, "GLY": -0.4, "HIS": -3.2, "ILE": 4.5, "LEU": 3.8, "LYS": -3.9,
              "MET": 1.9, "PHE": 2.8, "PRO": -1.6, "SER": -0.8, "THR": -0.7, "TRP": -0.9,
              "TYR": -1.3, "VAL": 4.2}
HYDROPHOBIC = ["ALA", "CYS", "ILE", "LEU", "MET", "PHE", "VAL", "TRP", "TYR"]
HEAVY_ATOMS = {
    "ALA": "N CA C O CB", "ARG": "N CA C O CB CG CD NE CZ NH1 NH2",
    "ASN": "N CA C O CB CG OD1 ND2", "ASP": "N CA C O CB CG OD1 OD2", "CYS": "N CA C O CB SG",
    "GLN": "N CA C O CB CG CD OE1 NE2", "GLU": "N CA C O CB CG CD OE1 OE2", "GLY": "N CA C O",
    "HIS": "N CA C O CB CG ND1 CD2 CE1 NE2", "ILE": "N CA C O CB CG1 CG2 CD1",
    "LEU": "N CA C O CB CG CD1 CD2", "LYS": "N CA C O CB CG CD CE NZ", "MET": "N CA C O CB CG SD CE",
    "PHE": "N CA C O CB CG CD1 CD2 CE1 CE2 CZ", "PRO": "N CA C O CB CG CD", "SER": "N CA C O CB OG",
    "THR": "N CA C O CB OG1 CG2", "TRP": "N CA C O CB CG CD1 CD2 NE1 CE2 CE3 CZ2 CZ3 CH2",
    "TYR": "N CA C O CB CG CD1 CD2 CE1 CE2 CZ OH", "VAL": "N CA C O CB CG1 CG2",
}
BINS = 30


def well(r1, r2, contact, bonded=0.0, scale=1.0, wall_at=None):
    """30 bin energies (centres 0.25 .. 14.75 A): a steep wall below
    `wall_at` (contact - 2 A unless given), a broad Gaussian well at `contact` whose depth follows the
    two residues' hydropathy, and optionally a narrow one at the 3.8 A
    CA-CA bond distance."""
    depth = scale * (0.4 + 0.1 * (HYDROPATHY[r1] + HYDROPATHY[r2] + 9.0) / 2.0)
    if wall_at is None:
        wall_at = contact - 2.0
    values = []
    for k in range(BINS):
        r = 0.5 * k + 0.25
        wall = min(3.0, (wall_at / r) ** 12)
        broad = depth * math.exp(-((r - contact) / 1.5) ** 2)
        narrow = bonded * math.exp(-((r - 3.8) / 0.3) ** 2)
        values.append(wall - broad - narrow)
    return values


def record(r1, a1, r2, a2, values):
    text = " ".join("0" if abs(v) < 0.005 else "%.2f" % v for v in values)
    return "%s %s %s %s %s\n" % (r1, a1, r2, a2, text)


def pairs(names):
    # Residue codes follow first appearance: listing the pairs (i <= j) in
    # this order makes every first residue the older one, so loading with
    # symmetric filling covers both orders.
    for i, r1 in enumerate(names):
        for r2 in names[i:]:
            yield r1, r2


def demo_dope():
    out = [record(r1, "CA", r2, "CA", well(r1, r2, 5.8, bonded=0.8, scale=0.5, wall_at=3.2)) for r1, r2 in pairs(RESIDUES)]
    # Residue codes were fixed by the CA records above, so the CB pairs must
    # follow that same order for symmetric filling to cover both orders.
    hydrophobic = [r for r in RESIDUES if r in HYDROPHOBIC]
    out += [record(r1, "CB", r2, "CB", well(r1, r2, 5.5)) for r1, r2 in pairs(hydrophobic)]
    return "".join(out)


def demo_dope_beta():
    return "".join(record(r1, "CA", r2, "CA", well(r1, r2, 6.0, bonded=0.5, wall_at=3.2)) for r1, r2 in pairs(HYDROPHOBIC))


DOPE_BETA_CFG = """# Demonstration DopeBeta configuration (see README.md): not a trained potential.
Distance cutoff = 15.0
Number of bins = 30
Parameter file = ./config/dCB-demo.par
Minimize CB_CB only = yes
Minimum CB_CB distance = 3
"""


def full_dope():
    out = []
    for r1, r2 in pairs(RESIDUES):
        for a1 in HEAVY_ATOMS[r1].split():
            for a2 in HEAVY_ATOMS[r2].split():
                out.append(record(r1, a1, r2, a2, well(r1, r2, 4.5)))
    return "".join(out)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


DESCRIPTION = [
    "- `dope.par`: DOPE parameter table (default energy) for CA–CA of every",
    "  residue pair and CB–CB of the hydrophobic residues.",
    "- `dCB-analysis.cfg` and `dCB-demo.par`: DopeBeta configuration (`-e dopebeta`)",
    "  and its CA–CA table for the hydrophobic residues.",
]

# The bare-read row registers no term (-e tarqe_distmap), so it only reads
# and completes the decoys: every other row is compared with it.
BENCH_ROWS = [
    ("bare read", ["-e", "tarqe_distmap"]),
    ("dope", ["-e", "dope"]),
    ("dopebeta", ["-e", "dopebeta"]),
]


def write_demo(config):
    write(os.path.join(config, "dope.par"), demo_dope())
    write(os.path.join(config, "dCB-analysis.cfg"), DOPE_BETA_CFG)
    write(os.path.join(config, "dCB-demo.par"), demo_dope_beta())


def write_full(config):
    """dope.par covering every heavy-atom pair of every residue pair."""
    write(os.path.join(config, "dope.par"), full_dope())
    write(os.path.join(config, "dCB-analysis.cfg"), DOPE_BETA_CFG)
    write(os.path.join(config, "dCB-demo.par"), demo_dope_beta())
