"""Demonstration tables of the DopeX and DopeBack energies (not trained).

The wells and the hydropathy scale are those of the DOPE demo (dope.py);
DopeX tables name residues by one-letter code, DopeBack class files carry
a secondary-structure class on each partner.
"""
import importlib.util
import os

_spec = importlib.util.spec_from_file_location("demo_dope_shapes", os.path.join(os.path.dirname(__file__), "dope.py"))
dope = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(dope)

LETTERS = dict(zip(dope.RESIDUES, "ARNDCQEGHILKMFPSTWYV"))
TABLES = ["EECDis1", "EECDis2", "EECDis3", "EECDis4", "EECDgt4p_CABp", "EECDgt4p_CABap", "EECDgt4p_CAB0",
          "EECDgt4ap_CABp", "EECDgt4ap_CABap", "EECDgt4ap_CAB0", "AllOtherCDgt4_CAB0", "AllOtherCDgt4_CABp",
          "AllOtherCDgt4_CABap", "HHCDis1", "HHCDis2", "HHCDis3", "HHCDis4", "AllOtherCDis1", "AllOtherCDis2",
          "AllOtherCDis3", "AllOtherCDis4"]
STRAND = [t for t in TABLES if t.startswith("EE")]
HELIX = [t for t in TABLES if t.startswith("HH")]
# Contact distance of a table's well: strand neighbours pack closest.
CONTACT = {"EE": 4.8, "HH": 5.4, "Al": 6.0}
BACKBONE_CB = ["N", "CA", "C", "O", "CB"]


def dope_x_records(residues, atom_pairs, contact, scale=1.0):
    out = []
    for r1 in residues:
        for r2 in residues:
            for a1, a2 in atom_pairs:
                values = dope.well(r1, r2, contact, scale=scale, wall_at=3.2)
                out.append(dope.record(LETTERS[r1], a1, LETTERS[r2], a2, values))
    return "".join(out)


def esp_rows():
    # threshold, takes part (hydrophobic residues), weight
    return "".join("6 %d 1\n" % (r in dope.HYDROPHOBIC) for r in dope.RESIDUES)


# A made-up prediction long enough for the example decoys (about 330
# residues, numbered from 22): strands, helices and coil in turn.
def prediction(length=420):
    pattern = "CCCEEEEEECCCHHHHHHHHHHHHHCCCEEEEECCCCHHHHHHHHHCC"
    text = (pattern * (length // len(pattern) + 1))[:length]
    lines = "".join("Conf: %s\nPred: %s\n\n" % ("9" * len(text[k:k + 60]), text[k:k + 60])
                    for k in range(0, length, 60))
    return "# Demonstration prediction (made up), PSIPRED horizontal format\n\n" + lines


def dope_x_config(files, coefficients):
    lines = ["# Demonstration DopeX configuration (see README.md): not a trained potential.",
             "Number of bins = 30", "Distance cutoff = 15.0", "ESP file = ./config/dopeX-esp.par",
             "Minimize CB_CB only = no"]
    lines += ["%s parameter file = ./config/%s" % (t, files[t]) for t in TABLES if t in files]
    lines += ["%s coefficient = %s" % (t, c) for t, c in coefficients.items()]
    return "\n".join(lines) + "\n"


def write_dope_x_demo(config):
    pairs = [("CA", "CA"), ("CB", "CB")]
    dope.write(os.path.join(config, "dopeX-strand.par"),
               dope_x_records(dope.HYDROPHOBIC, pairs, CONTACT["EE"]))
    dope.write(os.path.join(config, "dopeX-helix.par"), dope_x_records(dope.HYDROPHOBIC, pairs, CONTACT["HH"]))
    dope.write(os.path.join(config, "dopeX-other.par"),
               dope_x_records(dope.RESIDUES, [("CA", "CA")], CONTACT["Al"], scale=0.5))
    files = {t: "dopeX-strand.par" if t in STRAND else "dopeX-helix.par" if t in HELIX else "dopeX-other.par"
             for t in TABLES}
    dope.write(os.path.join(config, "dope-OD.cfg"), dope_x_config(files, {"AllOtherCDgt4_CAB0": 0.5}))
    dope.write(os.path.join(config, "dopeX-esp.par"), esp_rows())
    dope.write(os.path.join(config, "dopeX-demo.horiz"), prediction())


def write_dope_x_full(config):
    """A table file of its own for each of the 21 tables: every residue
    pair, every pair of the atoms N, CA, C, O, CB."""
    pairs = [(a1, a2) for a1 in BACKBONE_CB for a2 in BACKBONE_CB]
    files = {}
    for number, table in enumerate(TABLES):
        files[table] = "dopeX-%s.par" % table
        dope.write(os.path.join(config, files[table]),
                   dope_x_records(dope.RESIDUES, pairs, CONTACT[table[:2]], scale=0.5 + 0.05 * number))
    dope.write(os.path.join(config, "dope-OD.cfg"), dope_x_config(files, {"AllOtherCDgt4_CAB0": 0.5}))
    dope.write(os.path.join(config, "dopeX-esp.par"), esp_rows())
    dope.write(os.path.join(config, "dopeX-demo.horiz"), prediction())


# DopeBack: classes 1 and 2 sheet, 3 other, 4 helix.
CLASS_FILES = {
    "dope-back-ss.par": [(1, 1), (1, 2), (2, 2)],
    "dope-back-sh.par": [(1, 4), (2, 4)],
    "dope-back-hh.par": [(4, 4)],
    "dope-back-other.par": [(1, 3), (2, 3), (3, 4), (3, 3)],
}

DOPE_BACK_CFG = """Sheet-Sheet parameter file=./config/dope-back-ss.par
Sheet-Helix parameter file=./config/dope-back-sh.par
Helix-Helix parameter file=./config/dope-back-hh.par
Other parameter file=./config/dope-back-other.par
Number of bins=30
Add bonded atoms=1
"""


def write_dope_back(config):
    for name, class_pairs in CLASS_FILES.items():
        out = []
        for c1, c2 in class_pairs:
            for r1, r2 in dope.pairs(dope.HYDROPHOBIC):
                for atom in ("CA", "CB"):
                    values = dope.well(r1, r2, 5.5, wall_at=3.2)
                    text = " ".join("0" if abs(v) < 0.005 else "%.2f" % v for v in values)
                    out.append("%s %s %d %s %s %d %s\n" % (r1, atom, c1, r2, atom, c2, text))
        dope.write(os.path.join(config, name), "".join(out))
    # The reader keeps keys and values as they stand: no comment lines, no blanks around "=".
    dope.write(os.path.join(config, "dope-CB-back.cfg"), DOPE_BACK_CFG)


DESCRIPTION = [
    "- `dope-OD.cfg`, `dopeX-strand.par`, `dopeX-helix.par`, `dopeX-other.par`,",
    "  `dopeX-esp.par`: DopeX configuration (`-e dopeX`), its tables (one-letter",
    "  residue codes; strand tables and helix tables for the hydrophobic residues,",
    "  the other tables CA–CA of every residue pair) and its ESP file;",
    "  `dopeX-demo.horiz` is a made-up secondary-structure prediction for `-s`.",
    "- `dope-CB-back.cfg` and `dope-back-*.par`: DopeBack configuration",
    "  (`-e dope-back`) and its four class-pair files (`dope-back` scores 0 in",
    "  the decoy loop: nothing sets the residues' classes).",
]

BENCH_ROWS = [
    ("dopeX", ["-e", "dopeX", "-s", "config/dopeX-demo.horiz"]),
    ("dope-back", ["-e", "dope-back"]),
]


def write_demo(config):
    write_dope_x_demo(config)
    write_dope_back(config)


def write_full(config):
    write_dope_x_full(config)
    write_dope_back(config)
