#!/usr/bin/env bash
# Kelvora_MotifSearch against grep on a 5 Mb one-line sequence with a 6-letter
# degenerate motif, in one run. Usage: bench/motif_vs_grep.sh [BUILD_DIR]
# Needs hyperfine (Debian package hyperfine).
set -euo pipefail
build=${1:-build}
tool=$build/tools/motifsearch/Kelvora_MotifSearch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 5 Mb of pseudo-random bases on one line (the tool reads the file as it is).
python3 - "$work/seq.txt" <<'PY'
import random, sys
random.seed(42)
with open(sys.argv[1], "w") as f:
    f.write("".join(random.choice("ACGT") for _ in range(5_000_000)))
PY

motif='G^RCGYC'            # degenerate: R = A|G, Y = C|T
regex='G[AGag][Cc][Gg][CTct][Cc]'
echo "matches: Kelvora_MotifSearch $("$tool" "$work/seq.txt" "$motif" | tr '\r' '\n' | grep -c ';')," \
     "grep $(grep -o -b -i "$regex" "$work/seq.txt" | wc -l)"
hyperfine -N --warmup 2 --runs 15 --export-json "$work/h.json" \
  "$tool $work/seq.txt $motif" \
  "grep -o -b $regex $work/seq.txt"
python3 - "$work/h.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
m = [x["median"] for x in r]
print(f"median: Kelvora_MotifSearch {m[0]*1000:.1f} ms, grep {m[1]*1000:.1f} ms, grep/Kelvora = {m[1]/m[0]:.2f}")
PY
