#!/usr/bin/env bash
# Primer pair design side by side with Primer3 on the same jobs (inputs of
# make_data.py): the whole 10 kb target and a 1 kb region of the 300 kb target,
# product 100-1000, 100 pairs. Whole processes are timed with hyperfine; the
# script prints medians, ratios and what each tool considered.
#
#   bench/design_vs_primer3.sh DATA_DIR [BUILD_DIR]
set -euo pipefail
DATA=${1:?usage: design_vs_primer3.sh DATA_DIR [BUILD_DIR]}
BUILD=${2:-$(cd "$(dirname "$0")/.." && pwd)/build}
CLI="$BUILD/tools/cli/kelvora-cli"
for tool in "$CLI" primer3_core hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
for f in synth_10k.fa synth_300k.fa design_10k_thal0.p3 design_10k_thal1.p3 design_300k_win1k_thal0.p3 design_300k_win1k_thal1.p3; do
  [ -f "$DATA/$f" ] || { echo "missing $DATA/$f (run make_data.py $DATA)" >&2; exit 2; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

ours_10k=("$CLI" design --target "$DATA/synth_10k.fa" --amp-min 100 --amp-max 1000 --pairs 100)
# Primer3's SEQUENCE_INCLUDED_REGION=150000,1000 is 0-based: positions 150001..151000.
ours_300k=("$CLI" design --target "$DATA/synth_300k.fa" --xfmin 150001 --xbmax 151000 --amp-min 100 --amp-max 1000 --pairs 100)

run_job() { # name, our command..., then primer3 jobs
  local name=$1; shift
  local -a ours=("${@:1:${#@}-2}")
  local p3_default=${*: -2:1} p3_fast=${*: -1}
  local q; q=$(printf '%q ' "${ours[@]}")
  hyperfine --style none --warmup 2 --min-runs 15 --export-json "$WORK/$name.json" \
    -n kelvora "$q >/dev/null" \
    -n "primer3 (default, thermodynamic checks)" "primer3_core $DATA/$p3_default >/dev/null" \
    -n "primer3 (no thermodynamic checks)" "primer3_core $DATA/$p3_fast >/dev/null" >/dev/null 2>"$WORK/$name.hyperfine.log"
  "${ours[@]}" --stats 2>"$WORK/$name.stats" >"$WORK/$name.out"
  primer3_core "$DATA/$p3_default" >"$WORK/$name.p3"
  python3 - "$name" "$WORK/$name.json" "$WORK/$name.stats" "$WORK/$name.p3" <<'PY'
import json, re, sys
name, timing, stats, p3 = sys.argv[1:]
res = {r["command"]: sorted(r["times"]) for r in json.load(open(timing))["results"]}
med = {k: v[len(v) // 2] if len(v) % 2 else (v[len(v) // 2 - 1] + v[len(v) // 2]) / 2 for k, v in res.items()}
ours = med["kelvora"]
print(f"== {name}")
for k, v in med.items():
    extra = "" if k == "kelvora" else f"   kelvora is {v / ours:.1f}x faster" if v >= ours else f"   kelvora is {ours / v:.1f}x slower"
    print(f"  {k:42s} median {v * 1000:8.1f} ms{extra}")
print("  kelvora: " + open(stats).read().strip())
kv = dict(l.split("=", 1) for l in open(p3) if "=" in l)
for side in ("LEFT", "RIGHT", "PAIR"):
    print(f"  primer3 {side.lower():5s}: {kv.get(f'PRIMER_{side}_EXPLAIN', '').strip()}")
PY
}

run_job 10k "${ours_10k[@]}" design_10k_thal1.p3 design_10k_thal0.p3
run_job 300k_window_1k "${ours_300k[@]}" design_300k_win1k_thal1.p3 design_300k_win1k_thal0.p3
