#!/usr/bin/env bash
# Scale of the Snakemake workflow (workflows/snakemake/Snakefile): G random
# genomes of M Mb, one set of P primer pairs (a tenth of them taken from the
# genomes, so that they give products), run
#   1. sharded (S primers a shard) on 1 core, 2. the same on 2 cores,
#   3. unsharded (one job per genome) on 1 core,
# each from a clean output folder. Prints the wall times, the cost per genome,
# the parallel efficiency T1 / (2 x T2) and the sharding overhead T1 / T3 - 1.
#
# Usage: bench/workflow_scale.sh [--genomes G] [--mb M] [--pairs P] [--shard S] [--cli PATH]
# (defaults 8 genomes, 2 Mb, 250 pairs, shards of 100 primers; the issue's 100 x 5 Mb x 500
# pairs is --genomes 100 --mb 5 --pairs 500). Needs snakemake.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
genomes=8 mb=2 pairs=250 shard=100 cli="$here/build/tools/cli/kelvora-cli"
while [ $# -gt 0 ]; do
  case $1 in
    --genomes) genomes=$2; shift 2 ;;
    --mb) mb=$2; shift 2 ;;
    --pairs) pairs=$2; shift 2 ;;
    --shard) shard=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    *) echo "usage: $0 [--genomes G] [--mb M] [--pairs P] [--shard S] [--cli PATH]" >&2; exit 2 ;;
  esac
done
[ -x "$cli" ] || { echo "kelvora-cli not found at $cli (build it or pass --cli)." >&2; exit 2; }
cli=$(realpath "$cli") # the runs start in the work folder
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$(dirname "$cli"):$PATH"

python3 - "$work" "$genomes" "$mb" "$pairs" <<'PY'
import os, random, sys
work, genomes, mb, pairs = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
rng = random.Random(11)
comp = str.maketrans("ACGT", "TGCA")
first = None
with open(os.path.join(work, "genomes.tsv"), "w") as sheet:
    sheet.write("name\tpath\n")
    for g in range(genomes):
        seq = "".join(rng.choices("ACGT", k=int(mb * 1e6)))
        first = first or seq
        path = os.path.join(work, f"g{g}.fa")
        with open(path, "w") as f:
            f.write(f">g{g}\n" + "\n".join(seq[i:i + 80] for i in range(0, len(seq), 80)) + "\n")
        sheet.write(f"g{g}\t{path}\n")
with open(os.path.join(work, "pairs.tsv"), "w") as f:
    for p in range(pairs):
        if p % 10 == 0:  # a real product of 300-800 bases on the first genome
            at = rng.randrange(0, len(first) - 1000)
            fwd, rev = first[at:at + 20], first[at + rng.randint(300, 800):][:20][::-1].translate(comp)
        else:
            fwd, rev = "".join(rng.choices("ACGT", k=20)), "".join(rng.choices("ACGT", k=20))
        f.write(f"P{p}_F\t{fwd}\nP{p}_R\t{rev}\n")
with open(os.path.join(work, "sets.tsv"), "w") as f:
    f.write(f"name\tpath\npairs\t{os.path.join(work, 'pairs.tsv')}\n")
PY

run() { # cores shard_size -> seconds
  rm -rf "$work/out"
  local start end
  start=$(date +%s.%N)
  (cd "$work" && snakemake -s "$here/workflows/snakemake/Snakefile" --cores "$1" --quiet \
     --config genomes=genomes.tsv primer_sets=sets.tsv outdir=out shard_size="$2" >"$work/log" 2>&1) || { tail -20 "$work/log" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
primers=$((2 * pairs))
t1=$(run 1 "$shard")
t2=$(run 2 "$shard")
t3=$(run 1 "$primers")
echo "$genomes genomes x $mb Mb, $pairs pairs ($primers primers), shards of $shard primers"
echo "sharded, 1 core:   $t1 s"
echo "sharded, 2 cores:  $t2 s"
echo "unsharded, 1 core: $t3 s"
echo "cost per genome (unsharded, 1 core): $(echo "scale=2; $t3 / $genomes" | bc) s"
echo "parallel efficiency 1 -> 2 cores:    $(echo "scale=2; $t1 / (2 * $t2)" | bc)"
echo "sharding overhead:                   $(echo "scale=3; ($t1 / $t3 - 1) * 100" | bc) %"
