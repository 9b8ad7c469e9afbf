#!/usr/bin/env bash
# Cluster lists (seqfeat -M ... -C ...) over a Maxcluster-style score matrix
# of many structures: peak memory and CPU time of the job.
#
#   bench/cluster_list_bench.sh [path/to/seqfeat] [structures] [centres]
#
# The matrix file is synthetic: one "PDB  :" record per structure, then one
# "MS :  " record for every pair i < j (13,000 structures: 84.5 million
# records, about 2 GB in a temporary folder), scores made up from the two
# indices.  Structures are numbered from 0: the score matrix takes indices
# 0 to 12999, so a 13,000-structure job numbered from 1 would stop at 13000.
# The centres are spread over the structures.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
bin=$(realpath "${1:-$top/build/bin/seqfeat}")
structures=${2:-13000}
centres=${3:-5}
[ -x "$bin" ] || { echo "no seqfeat at $bin (build first or pass its path)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" "$structures" "$centres" <<'PY'
import sys
work, n, c = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(work + "/centres", "w") as f:
    for k in range(c):
        f.write("decoy%05d.pdb\n" % (k * n // c))
with open(work + "/matrix.out", "w", buffering=1 << 22) as f:
    f.write("".join("PDB  :%8d  decoy%05d.pdb\n" % (i, i) for i in range(n)))
    for i in range(n):
        f.write("".join("MS :%7d %6d %5.3f\n" % (i, j, ((i * 7 + j * 13) % 1000) / 1000.0)
                        for j in range(i + 1, n)))
PY
records=$(( structures * (structures - 1) / 2 ))
size=$(du -m "$work/matrix.out" | cut -f1)
cd "$work"
/usr/bin/time -f "%U %S %M" -o time.txt "$bin" -d "$work" -M matrix.out -C centres 2> err.txt ||
    { echo "seqfeat failed:" >&2; tail -3 err.txt >&2; exit 1; }
read -r user sys rss < time.txt
listed=$(cat res.L* | wc -l)
printf 'structures: %d, score records: %d (%d MB), centres: %d, listed: %d\n' \
    "$structures" "$records" "$size" "$centres" "$listed"
printf 'CPU time: %.2f s, peak memory: %.1f MB\n' "$(echo "$user + $sys" | bc)" "$(echo "$rss / 1024" | bc -l)"
