"""Demonstration RIVO model, configuration and feature file (not trained).

The model's label scores follow the sequence separation of a pair (near
distance labels for residues close in sequence, the far label for distant
ones) with a small made-up dependence on the secondary-structure values of
the feature file.  write_full writes a model of realistic size (window 15,
45 values per position, 50 and 100 gates) with a full conditional
backbone table, for the benchmark.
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
    "  distributions, `-B` its contact numbers.",
]

# The RIVO energies' rows come with the pair-energy code.
BENCH_ROWS = []


def write_demo(config):
    write(os.path.join(config, "rivo.cfg"), config_text("rivo-demo-model.dat"))
    write(os.path.join(config, "rivo-demo-model.dat"), model_text(4, 6, 5, 8))
    write(os.path.join(config, "rivo-demo.pretag"), feature_text(330, 8))


def write_full(config):
    """A realistic-size model with its feature file and a full cond_all_atomCa1."""
    write(os.path.join(config, "rivo.cfg"), config_text("rivo-full-model.dat"))
    write(os.path.join(config, "rivo-full-model.dat"), model_text(50, 100, 15, 45))
    write(os.path.join(config, "rivo-demo.pretag"), feature_text(330, 45))
    write(os.path.join(config, "cond_all_atomCa1"), cond_all_atom_text())
