#!/bin/sh
# Decoy distance matrix (-M 1) over a few hundred real protein chains:
# pairs per second of strucscore's matrix step, next to Biopython's
# SVDSuperimposer and gemmi's superpose_positions on the same pairs, and the
# largest difference between their RMSDs and the matrix file.
#
# Usage: bench/matrix_bench.sh [path/to/strucscore] [example dirs...]
#   default binary: build/bin/strucscore; default chains: the lactate
#   dehydrogenase and trypsin examples of Debian's theseus-examples.
# The peers need python3-biopython and python3-gemmi (Debian packages, for
# this benchmark only); a missing one is reported and skipped.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bin/strucscore}
[ $# -gt 0 ] && shift
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
examples=/usr/share/doc/theseus/examples
[ $# -gt 0 ] || set -- "$examples/ldh" "$examples/trypsins"
python=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Chains as decoys: first alternate location only, residues without CA
# dropped and the rest numbered from 1, so the CA list of every decoy is
# exactly its CA atoms in file order (no numbering-gap placeholders) and
# the peers can read the same points.
mkdir "$work/decoys"
"$python" - "$work/decoys" "$@" <<'EOF'
import glob, gzip, os, sys
out = sys.argv[1]
for folder in sys.argv[2:]:
    for path in sorted(glob.glob(os.path.join(folder, "*.pdb.gz"))):
        residues, order = {}, []
        with gzip.open(path, "rt") as f:
            for line in f:
                if not line.startswith("ATOM") or line[16] not in " A1":
                    continue
                name = line[12:16]
                if name not in (" N  ", " CA ", " C  ", " O  ", " CB "):
                    continue
                key = line[21:27]
                if key not in residues:
                    residues[key] = []
                    order.append(key)
                residues[key].append(line)
        kept = [residues[k] for k in order if any(l[12:16] == " CA " for l in residues[k])]
        name = os.path.basename(folder) + "_" + os.path.basename(path)[:-len(".pdb.gz")] + ".pdb"
        with open(os.path.join(out, name), "w") as f:
            for number, lines in enumerate(kept, 1):
                for l in lines:
                    f.write(l[:16] + " " + l[17:20] + " A%4d " % number + l[27:])
            f.write("END\n")
EOF
(cd "$work/decoys" && ls) > "$work/list"
count=$(wc -l < "$work/list")
pairs=$((count * (count - 1) / 2))
echo "decoys: $count, pairs: $pairs"

# The matrix step is the difference between a run with -M 1 and the same
# run without it (both read, complete and score every decoy); each run is
# timed three times and the fastest counts (best_time.sh).
. "$here/best_time.sh"
cd "$work/decoys"
plain=$(best "$bin" -e tarqe_distmap -L ../list)
with_matrix=$(best "$bin" -e tarqe_distmap -M 1 -o ../Mx.dat -L ../list)
cd "$work"
awk -v plain="$plain" -v matrix="$with_matrix" -v pairs="$pairs" 'BEGIN {
    step = matrix - plain
    printf "strucscore: run without -M %.2f s, with -M 1 %.2f s (fastest of 3)\n", plain, matrix
    printf "strucscore -M 1 matrix step: %.2f s, %.0f pairs/s\n", step, pairs / step
}'

"$python" - "$work/decoys" "$work/list" "$work/Mx.dat" <<'EOF'
import sys, time
folder, listing, matrix = sys.argv[1:4]
names = [l.rstrip("\n") for l in open(listing)]
cas = []
for n in names:
    cas.append([(float(l[30:38]), float(l[38:46]), float(l[46:54]))
                for l in open(folder + "/" + n) if l.startswith("ATOM") and l[12:16] == " CA "])
stored = {}
for line in open(matrix):
    if line.startswith("DIST"):
        _, _, i, j, d = line.split()
        stored[(int(i) - 1, int(j) - 1)] = float(d)
pairs = [(i, j) for j in range(len(cas)) for i in range(j)]

def report(label, rmsd_of):
    start = time.perf_counter()
    values = [rmsd_of(i, j) for i, j in pairs]
    seconds = time.perf_counter() - start
    worst = max(abs(v - stored[p]) for v, p in zip(values, pairs))
    print("%s: %.2f s, %.0f pairs/s (largest difference to the matrix file %.5f)"
          % (label, seconds, len(pairs) / seconds, worst))

try:
    import numpy
    from Bio.SVDSuperimposer import SVDSuperimposer
    arrays = [numpy.array(c) for c in cas]
    sup = SVDSuperimposer()
    def bio(i, j):
        n = min(len(cas[i]), len(cas[j]))
        sup.set(arrays[i][:n], arrays[j][:n])
        sup.run()
        return sup.get_rms()
    report("Biopython 1.80 SVDSuperimposer", bio)
except ImportError as e:
    print("Biopython not installed (%s): skipped" % e)

try:
    import gemmi
    positions = [[gemmi.Position(*p) for p in c] for c in cas]
    def gem(i, j):
        n = min(len(cas[i]), len(cas[j]))
        return gemmi.superpose_positions(positions[i][:n], positions[j][:n]).rmsd
    report("gemmi %s superpose_positions" % gemmi.__version__, gem)
except ImportError as e:
    print("gemmi not installed (%s): skipped" % e)
EOF
