#!/usr/bin/env bash
# bench/thumbnailer_corpus.sh THUMBNAILER [FOLDER] [SIZE]: runs the thumbnailer
# once per drawing of FOLDER (default ../shared/corpus), as a file manager
# calls it, and reports the median and worst wall time and the peak memory
# (maximum resident set) of the slowest file. Needs GNU time (/usr/bin/time).
set -euo pipefail
thumbnailer=$1
folder=${2:-$(cd "$(dirname "$0")/../.." && pwd)/shared/corpus}
size=${3:-256}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
results=$out/results.tsv
n=0
while IFS= read -r -d '' file; do
  n=$((n + 1))
  code=0
  /usr/bin/time -f '%e %M' -o "$out/time" "$thumbnailer" -s "$size" "$file" "$out/$n.png" 2>/dev/null || code=$?
  read -r seconds kilobytes < <(tail -n 1 "$out/time")
  printf '%s\t%s\t%s\t%s\n' "$seconds" "$kilobytes" "$code" "$file" >>"$results"
done < <(find "$folder" -type f \( -iname '*.dxf' -o -iname '*.dwg' \) -print0)
sort -n "$results" | awk -F'\t' -v n="$n" '
  { t[NR] = $1; line[NR] = $0; if ($3 == 0) ok++ }
  END {
    median = (n % 2) ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
    split(line[n], worst, "\t")
    printf "%d files, %d thumbnails: median %.2f s, worst %.2f s (%s, exit %s, peak %.0f MB)\n", n, ok, median, worst[1], worst[4], worst[3], worst[2] / 1024
  }'
sort -t$'\t' -k2 -n "$results" | tail -n 1 | awk -F'\t' '{ printf "most memory: %.0f MB (%s, %.2f s)\n", $2 / 1024, $4, $1 }'
