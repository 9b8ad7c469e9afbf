# Sourced by the benchmark scripts: best COMMAND... prints the wall time,
# in seconds, of the fastest of three runs of COMMAND (its output dropped).
best() {
    best_time=
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        "$@" > /dev/null 2>&1
        end=$(date +%s.%N)
        best_time=$(echo "$start $end ${best_time:-}" |
            awk '{ t = $2 - $1; if ($3 != "" && $3 < t) t = $3; printf "%.3f", t }')
    done
    echo "$best_time"
}
