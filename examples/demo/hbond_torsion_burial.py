"""Demonstration tables of the BMK hydrogen-bond, TSP1 torsion, ESP and
NewESP burial energies (not trained).

Smooth made-up shapes: a hydrogen-bond well near 1.95 A with straight
angles preferred, Ramachandran-like wells at the helix and strand regions,
burial energies that reward buried hydrophobic residues, and a small
NewESP model over a made-up profile.  Also the side inputs those energies
read: a secondary-structure prediction (-s config/demo.horiz) and a
profile (-P config/demo.psp).
"""
import math
import os

RESIDUES = ["ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE",
            "LEU", "LYS", "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL"]
LETTERS = "ARNDCQEGHILKMFPSTWYV"
# Kyte-Doolittle hydropathy, used only to vary the shapes.
HYDROPATHY = [1.8, -4.5, -3.5, -3.5, 2.5, -3.5, -3.5, -0.4, -3.2, 4.5,
              3.8, -3.9, 1.9, 2.8, -1.6, -0.8, -0.7, -0.9, -1.3, 4.2]
# Made-up helix and strand propensities (1 = neutral).
HELIX = [1.4, 1.0, 0.7, 0.9, 0.7, 1.1, 1.4, 0.5, 1.0, 1.1, 1.2, 1.1, 1.4, 1.1, 0.5, 0.8, 0.8, 1.1, 0.7, 1.0]
STRAND = [0.8, 0.9, 0.9, 0.5, 1.2, 1.1, 0.4, 0.8, 0.9, 1.6, 1.3, 0.7, 1.0, 1.4, 0.5, 0.8, 1.2, 1.4, 1.5, 1.7]
LENGTH = 400  # positions of the demo prediction and profile (longer than any example decoy)


def fmt(values):
    return " ".join("0" if abs(v) < 0.0005 else "%.3f" % v for v in values)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


# ---- BMK -------------------------------------------------------------------
BMK_TABLES = [("Delta", 32, 1.425, 0.05), ("Chi", 72, -177.5, 5.0), ("Theta", 36, 2.5, 5.0), ("Psi", 36, 2.5, 5.0)]
BMK_ROWS = ["helix", "strand", "other"]


def bmk_value(table, row, x):
    depth = [1.2, 1.0, 0.7][row]
    if table == "Delta":
        return 2.0 * max(0.0, 1.75 - x) ** 2 * 10 - depth * math.exp(-((x - 1.95) / 0.25) ** 2)
    if table == "Theta":
        return -0.6 * depth * max(0.0, (x - 90.0) / 90.0) ** 2
    if table == "Psi":
        return -0.5 * depth * math.exp(-((x - 150.0) / 35.0) ** 2)
    centre = [-100.0, 180.0, 0.0][row]
    return -0.2 * depth * math.cos(math.radians(x - centre))


def bmk_config():
    lines = ["# Demonstration BMK configuration (see README.md): not a trained potential.",
             "MIN CHAIN DIST = 3", "ENERGY COEFFICIENT = 1.0", "PENALTY COEFFICIENT = 0.2",
             "BURIAL SPHERE RADIUS = 7.0", "BURIAL MIN ATOM COUNT = 5", "BURIAL MAX ATOM COUNT = 20",
             "CAP ENERGY TO ZERO = no", "MINIMUM DELTA = 1.7", "MAXIMUM DELTA = 2.6",
             "MINIMUM THETA = 85", "MAXIMUM THETA = 180", "MINIMUM PSI = 75", "MAXIMUM PSI = 180"]
    for name, _, _, _ in BMK_TABLES:
        for row in BMK_ROWS:
            lines.append("%s %s FILE = ./config/bmk-%s-%s.par" % (name.upper(), row.upper(), name, row))
    return "\n".join(lines) + "\n"


def write_bmk(config):
    write(os.path.join(config, "BMKhbond-B.cfg"), bmk_config())
    for name, bins, first, width in BMK_TABLES:
        for r, row in enumerate(BMK_ROWS):
            values = [bmk_value(name, r, first + k * width) for k in range(bins)]
            write(os.path.join(config, "bmk-%s-%s.par" % (name, row)), fmt(values) + "\n")


# ---- TSP1 ------------------------------------------------------------------
def tsp_grid(code, bins=36):
    """bins x bins values, phi bin by phi bin, at the bin centres."""
    width = 360.0 / bins
    centres = [-180.0 + width / 2 + k * width for k in range(bins)]
    rows = []
    for phi in centres:
        row = []
        for psi in centres:
            helix = math.exp(-((phi + 63) ** 2 + (psi + 43) ** 2) / (2 * 25.0 ** 2))
            strand = math.exp(-((phi + 120) ** 2 + (psi - 130) ** 2) / (2 * 30.0 ** 2))
            left = math.exp(-((phi - 75) ** 2 + (psi - 20) ** 2) / (2 * 25.0 ** 2))
            value = 1.0 - 1.5 * HELIX[code] * helix - 1.5 * STRAND[code] * strand
            value -= (1.2 if LETTERS[code] == "G" else 0.3) * left
            if LETTERS[code] == "P" and not -100 < phi < -40:
                value += 1.0
            row.append(value)
        rows.append(fmt(row))
    return "\n".join(rows) + "\n"


def write_tsp(config, triplets):
    grids = [tsp_grid(code) for code in range(20)]
    if triplets:
        # Every (previous, residue, next) triplet: 8000 grids, the full size
        # of a mode-3 table; the context does not change the values here.
        records = ["%s%s%s\n%s" % (LETTERS[a], LETTERS[b], LETTERS[c], grids[b])
                   for a in range(20) for b in range(20) for c in range(20)]
        mode = 3
    else:
        records = ["%s\n%s" % (LETTERS[code], grids[code]) for code in range(20)]
        mode = 1
    write(os.path.join(config, "tsp1-demo.par"), "".join(records))
    write(os.path.join(config, "tsp1-3A.cfg"),
          "# Demonstration TSP1 configuration (see README.md): not a trained potential.\n"
          "Potential mode = %d\nNumber of bins = 36\nParameter file = ./config/tsp1-demo.par\n"
          "Energy coefficient = 0.1\n" % mode)


# ---- ESP -------------------------------------------------------------------
ESP_ORDER = ["ALA", "CYS", "ASP", "GLU", "PHE", "GLY", "HIS", "ILE", "LYS", "LEU",
             "MET", "ASN", "PRO", "GLN", "ARG", "SER", "THR", "VAL", "TRP", "TYR"]


def esp_table():
    out = []
    for name in ESP_ORDER:
        h = HYDROPATHY[RESIDUES.index(name)] / 4.5
        for n in range(1, 26):
            # Buried (many neighbours for the chain's size) hydrophobic
            # residues score low, exposed ones high; polar ones the reverse.
            values = [-0.25 * h * (n - 8.0 - 0.25 * b) / 4.0 for b in range(27)]
            out.append("%s %d %s\n" % (name, n, fmt(values)))
    return "".join(out)


# ---- NewESP ----------------------------------------------------------------
HYDROPHOBIC_COLUMNS = [k for k, letter in enumerate(LETTERS) if letter in "ACILMFWYV"]


def new_esp_config():
    """Three active gates: a constant one (no inputs) that gives the classes
    a bump around 5, one reading the hydrophobic columns of the residue's
    own profile and one reading the chain's size; both push the favoured
    class up, by about four classes for a buried hydrophobic residue."""
    states, gates, features = 20, 30, 101
    params = [0.0] * 4050

    def gate_weight(g, f, value):
        params[states * (states + gates + 1) + g * features + f] = value

    def class_weight(s, g, value):
        params[states * (states + 1) + s * gates + g] = value

    for a in HYDROPHOBIC_COLUMNS:
        gate_weight(1, 40 + a, 0.5)
    gate_weight(2, 100, 5.0)
    for s in range(states):
        class_weight(s, 0, -0.08 * (s - 5) ** 2)
        class_weight(s, 1, 0.3 * (s - 5))
        class_weight(s, 2, 0.2 * (s - 5))
    lines = ["num_params: 4050", "num_gates: 30", "window_size: 1", "dim_features: 101",
             "model: demonstration", " ".join("%.4g" % p for p in params)]
    # Reference probabilities: a broad bump over the classes whose centre
    # moves up with the chain's size, each size bin summing to 1.
    shape = [[math.exp(-((s - 6.0 - 0.3 * b) / 6.0) ** 2) for b in range(27)] for s in range(states)]
    totals = [sum(shape[s][b] for s in range(1, states)) for b in range(27)]
    for s in range(1, states):
        lines.append("%d %s" % (s, " ".join("%.5f" % (shape[s][b] / totals[b]) for b in range(27))))
    return "\n".join(lines) + "\n"


# ---- side inputs -------------------------------------------------------------
def horiz():
    pattern = "CCHHHHHHHHHHHHCCCEEEEEECCCCEEEEEECCCHHHHHHHHCCC"
    pred = (pattern * (LENGTH // len(pattern) + 1))[:LENGTH]
    conf = "".join(str(9 - (k * 7) % 5) for k in range(LENGTH))
    lines = ["# PSIPRED HFORMAT (demonstration, made up)", ""]
    for start in range(0, LENGTH, 60):
        lines += ["Conf: " + conf[start:start + 60], "Pred: " + pred[start:start + 60], ""]
    return "\n".join(lines)


def psp():
    """A PSI-BLAST-like profile: the 20 percentages of each position from
    column 72 of a line of at least 150 characters, after three header lines."""
    lines = ["", "Demonstration position-specific profile (made up)",
             "            " + "  ".join(LETTERS)]
    seed = 12345
    for i in range(LENGTH):
        values = []
        for _ in range(20):
            seed = (seed * 1103515245 + 12345) % 2 ** 31
            values.append(seed % 40 if seed % 3 else 0)
        prefix = "%5d %s  %s" % (i + 1, LETTERS[i % 20], " ".join(["0"] * 20))
        lines.append(prefix.ljust(71)[:71] + "".join("%4d" % v for v in values) + "  0.52 0.31")
    return "\n".join(lines) + "\n"


DESCRIPTION = [
    "- `BMKhbond-B.cfg` and `bmk-*.par`: BMK hydrogen-bond configuration (`-e bmk`)",
    "  and its twelve tables (distance, chi, theta and psi by helix, strand, other).",
    "- `tsp1-3A.cfg` and `tsp1-demo.par`: TSP1 torsion configuration (`-e tsp`) and",
    "  one (phi, psi) grid per residue type.",
    "- `esp_pkwel.par`: ESP burial table (`-e esp`).",
    "- `new_esp.cfg`: NewESP model (`-e esp_new`, with `-P config/demo.psp`).",
    "- `demo.horiz` (`-s config/demo.horiz`, read by `bmk`) and `demo.psp` (`-P`):",
    "  a made-up secondary-structure prediction and profile of 400 positions.",
]

BENCH_ROWS = [
    ("bmk", ["-e", "bmk", "-s", "config/demo.horiz"]),
    ("tsp", ["-e", "tsp"]),
    ("esp", ["-e", "esp"]),
    ("esp_new", ["-e", "esp_new", "-P", "config/demo.psp"]),
]


def write_common(config):
    write_bmk(config)
    write(os.path.join(config, "esp_pkwel.par"), esp_table())
    write(os.path.join(config, "new_esp.cfg"), new_esp_config())
    write(os.path.join(config, "demo.horiz"), horiz())
    write(os.path.join(config, "demo.psp"), psp())


def write_demo(config):
    write_common(config)
    write_tsp(config, triplets=False)


def write_full(config):
    """The TSP1 table with every residue triplet (mode 3, 83 MB once read)."""
    write_common(config)
    write_tsp(config, triplets=True)
