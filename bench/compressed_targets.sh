#!/usr/bin/env bash
# Compressed targets against the plain file, side by side:
#  - `pcr --all-records` on a multi-record genome: plain FASTA, bgzip, gzip;
#  - `target --region` of 1 kb in the middle of a 100 Mb record: bgzip with
#    its .fai/.gzi index (only the region's blocks are read).
# Data are generated into a temporary folder (nothing is kept).
# Usage: bench/compressed_targets.sh [BUILD_DIR] [GENOME_MB] [RUNS]
# Needs bgzip (Debian package tabix).
set -euo pipefail
build=${1:-build}
genome_mb=${2:-40}
runs=${3:-5}
cli=$build/tools/cli/kelvora-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$genome_mb" <<'PY'
import random, sys
work, mb = sys.argv[1], int(sys.argv[2])
random.seed(7)
def fasta(path, records):
    index = []
    with open(path, "w") as out:
        offset = 0
        for name, seq in records:
            header = ">%s synthetic\n" % name
            out.write(header)
            offset += len(header)
            index.append("%s\t%d\t%d\t60\t61\n" % (name, len(seq), offset))
            for i in range(0, len(seq), 60):
                line = seq[i:i + 60] + "\n"
                out.write(line)
                offset += len(line)
    with open(path + ".fai", "w") as fai:
        fai.writelines(index)
def bases(n):
    return "".join(random.choices("ACGT", k=n))
# The genome: 10 records, with 40 primer pairs planted every 200 kb.
size = mb * 1000000 // 10
records = [("chr%d" % (k + 1), bases(size)) for k in range(10)]
pairs = []
for k, (name, seq) in enumerate(records):
    for at in range(100000, size - 1000, 200000 * 10):
        f = seq[at:at + 20]
        r = seq[at + 480:at + 500][::-1].translate(str.maketrans("ACGT", "TGCA"))
        pairs.append((f, r))
with open(work + "/primers.tsv", "w") as p:
    for i, (f, r) in enumerate(pairs[:40]):
        p.write("P%03dF\t%s\nP%03dR\t%s\n" % (i, f, i, r))
fasta(work + "/genome.fa", records)
# One record of 100 Mb for the region.
fasta(work + "/big.fa", [("big", bases(100000000))])
PY
bgzip -@2 -c "$work/genome.fa" > "$work/genome.fa.bgz"
gzip -c "$work/genome.fa" > "$work/genome.fa.gz"
bgzip -@2 -i -I "$work/big.fa.gz.gzi" -c "$work/big.fa" > "$work/big.fa.gz"
cp "$work/big.fa.fai" "$work/big.fa.gz.fai"

python3 - "$cli" "$work" "$runs" <<'PY'
import statistics, subprocess, sys, time
cli, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
def timed(args):
    times, peak = [], 0
    for _ in range(runs):
        t = time.perf_counter()
        r = subprocess.run(["/usr/bin/time", "-f", "%M"] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - t)
        if r.returncode != 0:
            sys.exit(r.stderr.decode())
        peak = max(peak, int(r.stderr.decode().split()[-1]))
    return statistics.median(times), peak, r.stdout
pcr = ["pcr", "--primers", work + "/primers.tsv", "--all-records", "--max-matches", "0", "--limit", "3000", "--json"]
plain, plainPeak, plainOut = timed([cli] + pcr + ["--target", work + "/genome.fa"])
print(f"pcr --all-records, plain FASTA: median {plain:.2f} s, peak {plainPeak // 1024} MB")
for label, name in (("bgzip", "genome.fa.bgz"), ("gzip", "genome.fa.gz")):
    t, peak, out = timed([cli] + pcr + ["--target", work + "/" + name])
    same = "same answer" if out == plainOut else "DIFFERENT ANSWER"
    print(f"pcr --all-records, {label}: median {t:.2f} s ({t / plain:.2f}x plain), peak {peak // 1024} MB, {same}")
region = ["target", "--region", "big:50000001-50001000", "--json"]
t, peak, _ = timed([cli] + region + [work + "/big.fa.gz"])
with open(work + "/tiny.fa", "w") as tiny:
    tiny.write(">tiny\n" + "ACGT" * 250 + "\n")
base, _, _ = timed([cli, "target", "--json", work + "/tiny.fa"])
print(f"target --region (1 kb of a 100 Mb bgzip record, .fai/.gzi): median {t * 1000:.0f} ms; "
      f"the same process on a 1 kb file: {base * 1000:.0f} ms; the region itself: {(t - base) * 1000:.0f} ms; "
      f"peak {peak // 1024} MB")
PY
