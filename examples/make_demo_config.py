#!/usr/bin/env python3
"""Writes the demonstration parameter files of every energy and of the
structure model (backbone templates, Ramachandran typology).

These are NOT trained potentials: smooth made-up values, just plausible
enough that the example decoys get non-zero energies.  Each energy family
has one module in examples/demo/ (standard library only) that provides

    write_demo(config_dir)   the small demonstration tables of examples/config/
    write_full(config_dir)   full-size tables for the energy benchmark
                             (optional; write_demo is used without it)
    DESCRIPTION              markdown bullet lines for examples/config/README.md
    BENCH_ROWS               optional list of (label, [strucscore args]) rows of
                             bench/energy_bench.sh, run in a directory holding
                             config/ and decoys/

    python3 make_demo_config.py               # rewrite examples/config/
    python3 make_demo_config.py --full DIR    # benchmark tables into DIR
    python3 make_demo_config.py --bench-rows  # the benchmark rows, one a line:
                                              # label TAB arg TAB arg ...
"""
import argparse
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))

README_HEAD = """# Demonstration parameters — not trained potentials

The files here are written by `../make_demo_config.py` (python3, standard
library only; one module per energy family in `../demo/`) so that the
example commands print non-zero energies.  The values are smooth made-up
shapes; they carry no statistics.  For real work put the trained tables
under `./config/` of the directory you run from.

"""


def modules():
    """The demo modules of examples/demo/, in file-name order."""
    folder = os.path.join(HERE, "demo")
    found = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".py") or name.startswith("_"):
            continue
        spec = importlib.util.spec_from_file_location("demo_" + name[:-3], os.path.join(folder, name))
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        found.append(module)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--full", metavar="DIR", help="write full-size benchmark tables into DIR instead")
    parser.add_argument("--bench-rows", action="store_true", help="print the energy benchmark's rows")
    args = parser.parse_args()
    found = modules()
    if args.bench_rows:
        for module in found:
            for label, row in getattr(module, "BENCH_ROWS", []):
                print("\t".join([label] + list(row)))
        return
    if args.full:
        os.makedirs(args.full, exist_ok=True)
        for module in found:
            getattr(module, "write_full", module.write_demo)(args.full)
        return
    config = os.path.join(HERE, "config")
    os.makedirs(config, exist_ok=True)
    for module in found:
        module.write_demo(config)
    with open(os.path.join(config, "README.md"), "w") as f:
        f.write(README_HEAD)
        for module in found:
            f.write("".join(line + "\n" for line in module.DESCRIPTION))


if __name__ == "__main__":
    main()
