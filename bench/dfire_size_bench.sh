#!/usr/bin/env bash
# dDFIRE memory and time against chain length: one real lactate
# dehydrogenase chain (about 330 residues) and a 1,000-residue decoy made of
# three such chains placed side by side (80 A apart on x, renumbered into
# one chain), each scored 20 times, with the bare-read row for comparison.
# A decoy scored once keeps no residue-pair matrices (those needed to
# rescore from a later residue grow with residues squared, four of 8 bytes
# per residue pair); the atoms themselves grow linearly.
#
#   bench/dfire_size_bench.sh [path/to/strucscore]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
bin=$(realpath "${1:-$top/build/bin/strucscore}")
ldh=/usr/share/doc/theseus/examples/ldh
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
ls "$ldh"/*.pdb.gz >/dev/null 2>&1 || { echo "needs $ldh (Debian package theseus-examples)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/decoys"
python3 "$top/examples/make_demo_config.py" --full "$work/config"
chains=(1a5z_A 1b8p_A 1bdm_A)
gunzip -c "$ldh/${chains[0]}.pdb.gz" > "$work/decoys/one.pdb"
# Three chains, each shifted 80 A further along x, numbered on from the last.
for k in 0 1 2; do gunzip -c "$ldh/${chains[$k]}.pdb.gz" | grep '^ATOM' | awk -v k="$k" '{print k "\t" $0}'; done |
    awk -F'\t' '
    { k = $1; line = $2
      key = k ":" substr(line, 23, 5)
      if (key != last) { n++; last = key }
      x = substr(line, 31, 8) + 80 * k
      printf "%s%4d%s%8.3f%s\n", substr(line, 1, 21) "A", n, substr(line, 27, 4), x, substr(line, 39) }' \
    > "$work/decoys/three.pdb"
residues() { awk '/^ATOM/ && substr($0, 13, 4) == " CA " {n++} END {print n}' "$1"; }
for name in one three; do
    : > "$work/$name.list"
    for _ in $(seq 20); do echo "$name.pdb" >> "$work/$name.list"; done
done

printf '| decoy | residues | row | CPU time (20 decoys) | peak memory |\n|---|---|---|---|---|\n'
for name in one three; do
    for row in tarqe_distmap dDFIRE; do
        (cd "$work" && /usr/bin/time -v "$bin" -e "$row" -d decoys -L "$name.list" > /dev/null 2> "$work/err") || true
        cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {printf "%.2f", s}' "$work/err")
        rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$work/err")
        label=$row; [ "$row" = tarqe_distmap ] && label="bare read"
        printf '| %s | %d | %s | %s s | %s MB |\n' "$name.pdb" "$(residues "$work/decoys/$name.pdb")" "$label" "$cpu" "$rss"
    done
done
