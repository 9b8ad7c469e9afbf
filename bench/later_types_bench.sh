#!/bin/sh
# Reading cost of records that are no records of their residue: files of
# N residues (chains A-H, backbone at alternate location A), followed by a
# record of another residue type at location B for every residue, read by
# the PDB and the "simple" reader.  Each such record is refused by its
# position, so the time per residue stays flat as N grows; a search back
# through the residues read would make it grow with N.
#
# Usage: bench/later_types_bench.sh [path/to/strucscore] [sizes...]
#   default binary: build/bin/strucscore; default sizes 5000 10000 20000.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bin/strucscore}
[ $# -gt 0 ] && shift
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
[ $# -gt 0 ] || set -- 5000 10000 20000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fastest of three runs, in seconds (best_time.sh).
. "$here/best_time.sh"

printf '| residues | PDB reader | per 1000 residues | "simple" reader | per 1000 residues |\n'
printf '|---|---|---|---|---|\n'
for n in "$@"; do
    python3 - "$n" > "$work/later_types.pdb" <<'EOF'
import sys
n = int(sys.argv[1])
chains = "ABCDEFGH"
per_chain = (n + len(chains) - 1) // len(chains)
def record(serial, atom, alt, residue, i, x, y):
    chain, number = chains[i // per_chain], i % per_chain + 1
    return "ATOM  %5d  %-3s%1s%3s %1s%4d    %8.3f%8.3f%8.3f  1.00  0.00" % (
        serial % 100000, atom, alt, residue, chain, number % 10000, x, y, 0.0)
serial = 0
for i in range(n):
    for k, atom in enumerate(("N", "CA", "C")):
        serial += 1
        print(record(serial, atom, "A", "ALA", i, (i % 100) * 3.8 + k, (i // 100) * 4.0))
for i in range(n):
    serial += 1
    print(record(serial, "CA", "B", "GLY", i, (i % 100) * 3.8, (i // 100) * 4.0 + 1.0))
print("END")
EOF
    cd "$work"
    pdb=$(best "$bin" -e tarqe_distmap later_types.pdb)
    simple=$(best "$bin" -p simple -e tarqe_distmap later_types.pdb)
    awk -v n="$n" -v pdb="$pdb" -v simple="$simple" 'BEGIN {
        printf "| %d | %.3f s | %.3f s | %.3f s | %.3f s |\n", n, pdb, 1000 * pdb / n, simple, 1000 * simple / n }'
done
