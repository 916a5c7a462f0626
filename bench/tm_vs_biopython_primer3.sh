#!/usr/bin/env bash
# Melting temperature throughput, side by side, whole processes included:
#   kelvora-cli tm --file tm_100k.txt       (100 000 primers)
#   Biopython Bio.SeqUtils.MeltingTemp.Tm_NN over the same file
#   primer3_core on tm_check_thal0.p3       (the first 10 000 of them, check_primers,
#                                            thermodynamic alignment off)
#   with --thal1 also tm_check_thal1.p3     (Primer3's default thermodynamic checks; slow)
# Prints the median wall time of each, its throughput and kelvora's ratio to it.
#
# Usage: bench/tm_vs_biopython_primer3.sh DATA_DIR [--cli PATH] [--runs N] [--thal1]
#   DATA_DIR holds tm_100k.txt and tm_check_thal{0,1}.p3 (written by the benchmark data
#   generator make_data.py). Needs hyperfine, primer3_core and python3 with Biopython
#   (Debian: hyperfine primer3 python3-biopython); PYTHON picks the interpreter.
set -euo pipefail

usage() { echo "usage: $0 DATA_DIR [--cli PATH] [--runs N] [--thal1]" >&2; exit 2; }
[ $# -ge 1 ] || usage
data=$1; shift
here=$(cd "$(dirname "$0")/.." && pwd)
cli="$here/build/tools/cli/kelvora-cli"
runs=5
thal1=0
while [ $# -gt 0 ]; do
  case $1 in
    --cli) cli=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --thal1) thal1=1; shift ;;
    *) usage ;;
  esac
done

tm_file="$data/tm_100k.txt"
p3_thal0="$data/tm_check_thal0.p3"
p3_thal1="$data/tm_check_thal1.p3"
for f in "$tm_file" "$p3_thal0"; do [ -r "$f" ] || { echo "Missing input file $f." >&2; exit 2; }; done
[ -x "$cli" ] || { echo "kelvora-cli not found at $cli (build it or pass --cli)." >&2; exit 2; }
for t in hyperfine primer3_core; do command -v $t >/dev/null || { echo "$t is not installed." >&2; exit 2; }; done

python=${PYTHON:-}
if [ -z "$python" ]; then
  for p in python3 /usr/bin/python3; do
    if "$p" -c "import Bio.SeqUtils.MeltingTemp" 2>/dev/null; then python=$p; break; fi
  done
fi
[ -n "$python" ] || { echo "No python3 with Biopython found (set PYTHON)." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/biopython_tm.py" <<'PY'
import sys
from Bio.SeqUtils import MeltingTemp as mt
out = []
with open(sys.argv[1]) as f:
    for line in f:
        s = line.strip()
        if s:
            out.append("%s\t%.2f" % (s, mt.Tm_NN(s)))
sys.stdout.write("\n".join(out) + "\n")
PY

n_tm=$(grep -c . "$tm_file")
n_p3=$(grep -c '^SEQUENCE_PRIMER=' "$p3_thal0")

# Each tool must answer for every primer before it is timed.
got=$("$cli" tm --file "$tm_file" | wc -l)
[ "$got" -eq "$n_tm" ] || { echo "kelvora-cli gave $got Tm values for $n_tm primers." >&2; exit 1; }
got=$("$python" "$work/biopython_tm.py" "$tm_file" | wc -l)
[ "$got" -eq "$n_tm" ] || { echo "Biopython gave $got Tm values for $n_tm primers." >&2; exit 1; }
got=$(primer3_core "$p3_thal0" | grep -c '^PRIMER_LEFT_0_TM=')
[ "$got" -eq "$n_p3" ] || { echo "primer3_core gave $got Tm values for $n_p3 primers." >&2; exit 1; }

median() { # hyperfine JSON -> median seconds of the first command
  "$python" -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"
}
time_it() { # name runs command...
  local name=$1 n=$2; shift 2
  hyperfine -N --style none --warmup 1 --runs "$n" --export-json "$work/$name.json" "$*" >/dev/null 2>&1
  median "$work/$name.json"
}

t_kel=$(time_it kelvora "$runs" "$cli" tm --file "$tm_file")
t_bio=$(time_it biopython "$runs" "$python" "$work/biopython_tm.py" "$tm_file")
t_p30=$(time_it primer3_thal0 "$runs" primer3_core "$p3_thal0")
t_p31=""
if [ "$thal1" = 1 ]; then t_p31=$(time_it primer3_thal1 1 primer3_core "$p3_thal1"); fi

"$python" - "$n_tm" "$n_p3" "$t_kel" "$t_bio" "$t_p30" "$t_p31" "$runs" <<'PY'
import sys
n_tm, n_p3 = int(sys.argv[1]), int(sys.argv[2])
t_kel, t_bio, t_p30 = float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
t_p31 = float(sys.argv[6]) if sys.argv[6] else None
runs = sys.argv[7]
kel = n_tm / t_kel
rows = [("kelvora-cli tm --file", n_tm, t_kel), ("Biopython Tm_NN", n_tm, t_bio),
        ("primer3_core check_primers thal0", n_p3, t_p30)]
if t_p31 is not None:
    rows.append(("primer3_core check_primers thal1 (1 run)", n_p3, t_p31))
print("Tm throughput, whole process, median of %s runs" % runs)
print("%-42s %9s %12s %14s %12s" % ("tool", "primers", "median s", "primers/s", "kelvora x"))
for name, n, t in rows:
    rate = n / t
    print("%-42s %9d %12.4f %14.0f %12.1f" % (name, n, t, rate, kel / rate))
PY
