"""Demonstration RIVO model, configuration and feature file (not trained).

The model's label scores follow the sequence separation of a pair (near
distance labels for residues close in sequence, the far label for distant
ones) with a small made-up dependence on the secondary-structure values of
the feature file.  write_full writes a model of realistic size (window 15,
45 values per position, 50 and 100 gates) with a full conditional
backbone table, and a local model of 100 gates over windows of 15
positions of 20 values, for the benchmark.
"""
import math
import os
import random

LABELS = 12
RESIDUES = ["ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE",
            "LEU", "LYS", "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL"]


def feature_count(window, per_position):
    return 2 * (window // 2) + 2 * window * per_position + 4


def model_text(gates, gates2, window, per_position, seed=1, noise=0.05):
    """A model file: eight header lines and the weights.

    Second-layer unit 0 fires for pairs close in sequence, unit 1 for
    distant ones, unit 2 always; first-layer unit g follows unit g % 2
    (less unit 2); label y's output
    weight grows with y on the "distant" gates and falls with it on the
    "close" ones.  Every other weight is small noise."""
    rng = random.Random(seed)
    dim = feature_count(window, per_position)
    out_w = []
    for y in range(LABELS):
        for g in range(gates):
            far = g % 2 == 1
            out_w.append((3.0 * y / (LABELS - 1) if far else 3.0 * (1 - y / (LABELS - 1))) - 1.0)
    # The layers have no bias weights: second-layer unit 2 is pinned near 1
    # (a large weight on the constant feature) and serves as one.
    link_w = []
    for g in range(gates):
        for h in range(gates2):
            link_w.append({g % 2: 4.0, 2: -2.0}.get(h, rng.uniform(-noise, noise)))
    feat_w = []
    hw = window // 2
    for h in range(gates2):
        row = [rng.uniform(-noise, noise) for _ in range(dim)]
        if h == 0:
            row[dim - 4] += 4.0   # constant
            row[dim - 2] -= 0.25  # separation
            row[2 * hw + hw * per_position + 1] += 1.0  # helix probability of the first residue
        elif h == 1:
            row[dim - 4] -= 6.0
            row[dim - 2] += 0.25
        elif h == 2:
            row[dim - 4] += 10.0
        feat_w.append(row)
    weights = out_w + link_w + [v for row in feat_w for v in row]
    count = len(weights)
    header = ["num_params: %d" % count, "num_gates: %d" % gates, "num_gates2: %d" % gates2,
              "window_size: %d" % window, "dim_features: %d" % dim, "num_labels: %d" % LABELS,
              "dim_one_pos: %d" % per_position, "demonstration: 1"]
    lines = header[:]
    for k in range(0, count, 10):
        lines.append(" ".join("%.6g" % v for v in weights[k:k + 10]))
    return "\n".join(lines) + "\n"


def feature_text(length, per_position, name="demo", seed=2):
    """A feature file: "L 0 name#" and per residue the coil, helix and
    strand probabilities, the neff and per_position - 5 profile values."""
    rng = random.Random(seed)
    rows = ["%d 0 %s#" % (length, name)]
    for p in range(length):
        # Alternating helix and strand stretches with some coil between.
        phase = (p // 9) % 3
        q3 = [0.2, 0.2, 0.2]
        q3[phase] = 0.6
        noise = [rng.uniform(0, 0.1) for _ in range(3)]
        total = sum(q + n for q, n in zip(q3, noise))
        values = ["%.3f" % ((q + n) / total) for q, n in zip(q3, noise)]
        values.append("%.6f" % rng.uniform(1.0, 9.0))
        values += ["%.3f" % rng.uniform(0, 1) for _ in range(per_position - 5)]
        rows.append(" ".join(values))
    return "\n".join(rows) + "\n"


def cond_all_atom_text(types=range(20), seed=3):
    """config/cond_all_atomCa1: for every pair of residue types and backbone
    kinds, per CA-CA label 26 backbone-bin percentages peaking near the
    label's distance."""
    rng = random.Random(seed)
    lines = []
    types = list(types)
    for ia, a in enumerate(types):
        for b in types[ia:]:
            for sa in range(5):
                for sb in range(5):
                    values = []
                    for label in range(LABELS):
                        centre = 4.5 + label if label < LABELS - 1 else 16.0
                        bins = [math.exp(-((2.75 + 0.5 * c - centre) / 2.0) ** 2) for c in range(26)]
                        total = sum(bins)
                        values += ["%.2f" % (100 * v / total * rng.uniform(0.9, 1.1)) for v in bins]
                    lines.append("%d %d %d %d %s" % (a, sa, b, sb, " ".join(values)))
    return "\n".join(lines) + "\n"


HYDROPHOBIC = {"ALA", "CYS", "ILE", "LEU", "MET", "PHE", "TRP", "TYR", "VAL"}


def table14_text():
    """config/table14: for every pair of residue types, the probabilities of
    the 13 whole-angstrom CA-CA distance bins 3-4, 4-5, ..., 14-15 and 15 A
    and more (the growing shell volume, with a contact shoulder near 6 A
    that is higher for two hydrophobic residues), then the pair's share
    within 8 A in percent."""
    lines = []
    for ia, a in enumerate(RESIDUES):
        for b in RESIDUES[ia:]:
            contact = 0.8 + 0.4 * ((a in HYDROPHOBIC) + (b in HYDROPHOBIC))
            bins = [(d + 0.5) ** 2 / 100 + contact * math.exp(-((d + 0.5 - 6.0) / 1.5) ** 2)
                    for d in range(4, 15)]
            bins.insert(0, 0.005)  # two CA atoms closer than 4 A: next to never
            bins.append(6.0)
            total = sum(bins)
            bins = [v / total for v in bins]
            values = ["%.4f" % v for v in bins] + ["%.2f" % (100 * sum(bins[:5]))]
            lines.append("%s %s %s" % (a, b, " ".join(values)))
    return "\n".join(lines) + "\n"


LOCAL_LABELS = 100


def local_model_text(gates, window, per_position, seed=4):
    """The RIVO local model: header, then N (N + 1) transition weights, N x
    gates label-gate weights and gates x (window * per_position + 1)
    gate-input weights.  Every transition weight is non-zero, so every
    fragment label takes part; label k prefers to follow labels near k."""
    rng = random.Random(seed)
    n = LOCAL_LABELS
    dim = window * per_position + 1
    trans = []
    for a in range(-1, n):
        for b in range(n):
            near = 0.0 if a < 0 else -0.02 * min(abs(a - b), n - abs(a - b))
            trans.append(near + rng.uniform(0.05, 0.15))
    label_gate = [rng.uniform(-1.0, 1.0) for _ in range(n * gates)]
    gate_input = [rng.uniform(-0.3, 0.3) for _ in range(gates * dim)]
    weights = trans + label_gate + gate_input
    header = ["num_params: %d" % len(weights), "num_gates: %d" % gates, "num_gates2: 0",
              "window_size: %d" % window, "dim_features: %d" % dim, "num_labels: %d" % n,
              "dim_one_pos: %d" % per_position, "weights:"]
    lines = header[:]
    for k in range(0, len(weights), 10):
        lines.append(" ".join("%.6g" % v for v in weights[k:k + 10]))
    return "\n".join(lines) + "\n"


def local_label_text():
    lines = ["num_label: %d" % LOCAL_LABELS]
    lines += ["%d F%02d" % (k, k) for k in range(LOCAL_LABELS)]
    return "\n".join(lines) + "\n"


def local_feature_text(length, per_position, name="demo", seed=5):
    """The "_local" feature file: "L 0 name#" and per_position - 1 values a residue."""
    rng = random.Random(seed)
    rows = ["%d 0 %s#" % (length, name)]
    for _ in range(length):
        rows.append(" ".join("%.3f" % rng.uniform(0, 1) for _ in range(per_position - 1)))
    return "\n".join(rows) + "\n"


def fragment_points(theta, tau):
    """Five CA points 3.8 A apart with virtual bond angles theta and
    dihedrals tau (degrees, per step)."""
    pts = [(0.0, 0.0, 0.0), (3.8, 0.0, 0.0)]
    t0 = math.radians(theta[0])
    pts.append((3.8 - 3.8 * math.cos(t0), 3.8 * math.sin(t0), 0.0))
    for k in range(2, 4):
        a, b, c = pts[k - 2], pts[k - 1], pts[k]
        th, ta = math.radians(theta[k - 1]), math.radians(tau[k - 2])
        bc = [c[i] - b[i] for i in range(3)]
        lbc = math.sqrt(sum(v * v for v in bc))
        bc = [v / lbc for v in bc]
        ab = [b[i] - a[i] for i in range(3)]
        nv = [ab[1] * bc[2] - ab[2] * bc[1], ab[2] * bc[0] - ab[0] * bc[2], ab[0] * bc[1] - ab[1] * bc[0]]
        ln = math.sqrt(sum(v * v for v in nv))
        nv = [v / ln for v in nv]
        m = [nv[1] * bc[2] - nv[2] * bc[1], nv[2] * bc[0] - nv[0] * bc[2], nv[0] * bc[1] - nv[1] * bc[0]]
        d = [-3.8 * math.cos(th), 3.8 * math.sin(th) * math.cos(ta), 3.8 * math.sin(th) * math.sin(ta)]
        pts.append(tuple(c[i] + d[0] * bc[i] + d[1] * m[i] + d[2] * nv[i] for i in range(3)))
    return pts


def fragment_library_text(seed=6):
    """./config/lib_100_z_5.txt: 20 header lines, then 100 fragments of five
    CA points, "*" lines between fragments.  Fragment 0 is helical, 1 is
    extended, the rest spread over the virtual-angle space."""
    rng = random.Random(seed)
    lines = ["# Demonstration fragment library (not a clustered one): 100 fragments of 5 CA points"]
    lines += ["#"] * 19
    shapes = [((91, 91, 91), (50, 50)), ((120, 120, 120), (-170, -170))]
    while len(shapes) < LOCAL_LABELS:
        shapes.append((tuple(rng.uniform(85, 150) for _ in range(3)), tuple(rng.uniform(-180, 180) for _ in range(2))))
    for f, (theta, tau) in enumerate(shapes):
        lines.append("* fragment %d" % f)
        for p in fragment_points(theta, tau):
            lines.append("%8.3f %8.3f %8.3f" % p)  # never a "-" fourth: that line would be skipped
    return "\n".join(lines) + "\n"


def write_local(config, gates, window, per_position):
    write(os.path.join(config, "modelQVXo1SS.dat"), local_model_text(gates, window, per_position))
    write(os.path.join(config, "qvx_label_SS_1.dat"), local_label_text())
    write(os.path.join(config, "lib_100_z_5.txt"), fragment_library_text())
    write(os.path.join(config, "rivo-demo.pretag_local"), local_feature_text(330, per_position))


def config_text(model_file):
    return ("# Demonstration RIVO configuration (see README.md): not a trained potential.\n"
            "Parameter file = ./config/%s\n"
            "MODEL_TYPE = FREE_MODELING\n"
            "Forbidden Value = 2.0\n"
            "CONDITIONAL_BACKBONE_WEIGHT = 1.0\n" % model_file)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


DESCRIPTION = [
    "- `rivo.cfg`, `rivo-demo-model.dat` and `rivo-demo.pretag`: RIVO configuration,",
    "  a small model (window 5, 8 values per position) and a 330-residue feature",
    "  file: `strucscore -D config/rivo-demo.pretag` prints its distance-label",
    "  distributions, `-B` its contact numbers, and",
    "  `strucscore -e RIVO -A config/rivo-demo.pretag -d decoys _` scores the",
    "  example decoys (with `dCB-analysis.cfg` for its DopeBeta part).",
    "- `table14` and `cond_all_atomCa1`: the RIVO model's residue-pair distance",
    "  table (per pair of residue types, made-up probabilities of 13 CA-CA",
    "  distance bins, read by `strucscore` and used only for a feature file",
    "  whose neff is negative, which the demonstration one is not) and its",
    "  conditional backbone-atom distance table (for ALA and LEU).",
    "- `modelQVXo1SS.dat`, `qvx_label_SS_1.dat`, `lib_100_z_5.txt` and",
    "  `rivo-demo.pretag_local`: the RIVO local model (100 fragment labels,",
    "  window 5, 3 values per position), its label names, a fragment library of",
    "  100 made-up five-CA fragments and the local feature file:",
    "  `strucscore -e RIVOLocal -A config/rivo-demo.pretag -d decoys _`.",
]

BENCH_ROWS = [
    ("RIVO", ["-e", "RIVO", "-A", "config/rivo-demo.pretag"]),
    ("RIVOLocal", ["-e", "RIVOLocal", "-A", "config/rivo-demo.pretag"]),
]


def write_demo(config):
    write(os.path.join(config, "rivo.cfg"), config_text("rivo-demo-model.dat"))
    write(os.path.join(config, "rivo-demo-model.dat"), model_text(4, 6, 5, 8))
    write(os.path.join(config, "rivo-demo.pretag"), feature_text(330, 8))
    write(os.path.join(config, "cond_all_atomCa1"), cond_all_atom_text(types=[0, 10]))
    write(os.path.join(config, "table14"), table14_text())
    write_local(config, 4, 5, 4)


def write_full(config):
    """A realistic-size model with its feature file and a full cond_all_atomCa1."""
    write(os.path.join(config, "rivo.cfg"), config_text("rivo-full-model.dat"))
    write(os.path.join(config, "rivo-full-model.dat"), model_text(50, 100, 15, 45))
    write(os.path.join(config, "rivo-demo.pretag"), feature_text(330, 45))
    write(os.path.join(config, "cond_all_atomCa1"), cond_all_atom_text())
    write(os.path.join(config, "table14"), table14_text())
    write_local(config, 100, 15, 21)
