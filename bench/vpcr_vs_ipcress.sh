#!/usr/bin/env bash
# Virtual PCR side by side: kelvora-cli pcr, exonerate's ipcress and EMBOSS
# primersearch on the same primer pairs and target (inputs of make_data.py).
#
# Usage: bench/vpcr_vs_ipcress.sh DATA_DIR [options]
#   --pairs N          pairs per run: 20, 200 or 2000 (default 2000)
#   --target FILE      target in DATA_DIR (default synth_5M.fa)
#   --runs R           runs per tool; medians are printed (default 3)
#   --ps-pairs N       pairs given to primersearch (default 200: 2000 pairs take ~7 min)
#   --no-primersearch  leave primersearch out
#   --all              kelvora-cli and ipcress on 20/200/2000 pairs, exact and _mm2,
#                      on synth_300k.fa and synth_5M.fa (primersearch left out)
#   --kelvora PATH     kelvora-cli to run (default build/tools/cli/kelvora-cli)
#   --genome           genome scale: multi-record targets genome_{5,25,100}M.fa (written by
#                      bench/make_genome_data.py DATA_DIR), kelvora-cli with --all-records;
#                      --genome-pairs "200 2000", --genome-sizes "5 25 100", --variant exact|mm2
#                      (default exact; ipcress runs with -m 2 either way), --ipcress-runs R
#                      (default: --runs) for its long runs
# kelvora-cli runs with the default preset, --max-matches 0 and --limit 3000 (ipcress's
# product range is 50-3000 in the .ipcress files). ipcress runs with -m 2 on the _mm2 pairs
# (and again with -M 1024, its fastest setting) and with -m 0 on the exact pairs;
# primersearch with -mismatchpercent 10. For each tool: median wall time, median CPU time
# (user + sys), peak memory (largest of the runs, /usr/bin/time -v) and how many of the
# planted amplicons of truth_N.tsv it reports (same primer pair, same product).
set -euo pipefail
if [[ $# -lt 1 || "$1" == -* ]]; then
  sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
DATA=$1; shift
HERE=$(cd "$(dirname "$0")/.." && pwd)
export VPCR_DATA=$DATA VPCR_KELVORA=$HERE/build/tools/cli/kelvora-cli
ARGS=("$@")
for i in "${!ARGS[@]}"; do
  if [[ "${ARGS[$i]}" == "--kelvora" ]]; then VPCR_KELVORA=$(realpath "${ARGS[$((i + 1))]}"); fi
done
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }
[[ -x "$VPCR_KELVORA" ]] || { echo "kelvora-cli not found at $VPCR_KELVORA (build it or pass --kelvora)" >&2; exit 2; }
exec python3 - "${ARGS[@]}" <<'PY'
import csv, json, os, re, statistics, subprocess, sys, tempfile

data, kelvora = os.environ["VPCR_DATA"], os.environ["VPCR_KELVORA"]
args = sys.argv[1:]
def opt(name, default):
    return args[args.index(name) + 1] if name in args else default
pairs, target = int(opt("--pairs", "2000")), opt("--target", "synth_5M.fa")
runs, ps_pairs = int(opt("--runs", "3")), int(opt("--ps-pairs", "200"))
work = tempfile.mkdtemp(prefix="vpcr_")

def timed(cmd, out_path):
    """Runs cmd with stdout to out_path; returns (wall s, cpu s, peak KB)."""
    with open(out_path, "w") as out:
        p = subprocess.run(["/usr/bin/time", "-v"] + cmd, stdout=out, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), p.stderr[-2000:]))
    f = {}
    for line in p.stderr.splitlines():
        k, _, v = line.strip().rpartition(": ")
        f[k] = v
    h, m, s = (["0"] * 3 + f["Elapsed (wall clock) time (h:mm:ss or m:ss)"].split(":"))[-3:]
    wall = int(h) * 3600 + int(m) * 60 + float(s)
    cpu = float(f["User time (seconds)"]) + float(f["System time (seconds)"])
    return wall, cpu, int(f["Maximum resident set size (kbytes)"])

def truth(n, target):
    rows = list(csv.DictReader(open(os.path.join(data, "truth_%d.tsv" % n)), delimiter="\t"))
    if "300k" in target:
        rows = [r for r in rows if r["in_300k"] == "1"]
    return {r["name"]: (int(r["start0"]), int(r["end0"]), int(r["length"])) for r in rows}

def found_kelvora(path, t):
    d = json.load(open(path))
    got = {(a["forward"], a["reverse"], a["start"], a["end"]) for a in d["amplicons"]}
    return sum((n + "_F", n + "_R", s + 1, e + 1) in got for n, (s, e, _) in t.items()), len(d["amplicons"])

def found_ipcress(path, t):
    got, count = set(), 0
    for line in open(path):
        if line.startswith("ipcress:"):
            f = line.split()
            count += 1
            if f[10] in ("forward", "revcomp"):
                got.add((f[2], int(f[3])))
    return sum((n, L) in got for n, (_, _, L) in t.items()), count

def found_primersearch(path, t):
    got, name, count = set(), None, 0
    for line in open(path):
        m = re.match(r"Primer name (\S+)", line)
        if m:
            name = m.group(1)
        m = re.search(r"Amplimer length: (\d+) bp", line)
        if m:
            count += 1
            got.add((name, int(m.group(1))))
    return sum((n, L) in got for n, (_, _, L) in t.items()), count

def subset(src, n, dst):
    """The first n pairs of a pairs file (header kept for .tsv)."""
    lines = open(src).read().splitlines()
    keep = lines[: n + 1] if src.endswith(".tsv") else lines[:n]
    open(dst, "w").write("\n".join(keep) + "\n")
    return dst

def kelvora_primers(pairs_tsv):
    dst = os.path.join(work, os.path.basename(pairs_tsv) + ".primers.tsv")
    with open(dst, "w") as out:
        for r in csv.DictReader(open(pairs_tsv), delimiter="\t"):
            out.write("%s_F\t%s\n%s_R\t%s\n" % (r["name"], r["forward"], r["name"], r["reverse"]))
    return dst

def measure(label, cmd, counter, t):
    results = [timed(cmd, os.path.join(work, "out.txt")) for _ in range(runs)]
    found, reported = counter(os.path.join(work, "out.txt"), t)
    wall = statistics.median(r[0] for r in results)
    cpu = statistics.median(r[1] for r in results)
    peak = max(r[2] for r in results)
    print("%-44s %9.2f %9.2f %9.1f %7d/%-5d %9d" % (label, wall, cpu, peak / 1024, found, len(t), reported), flush=True)
    return wall

def case(n, suffix, target, with_ps):
    t = truth(n, target)
    base = os.path.join(data, "pairs_%d%s" % (n, suffix))
    tgt = os.path.join(data, target)
    mm = 2 if suffix == "_mm2" else 0
    print("\n%d pairs %s on %s (%d planted amplicons), %d run(s) each" % (n, suffix.strip("_") or "exact", target, len(t), runs))
    print("%-44s %9s %9s %9s %13s %9s" % ("tool", "wall s", "cpu s", "peak MB", "planted", "reported"))
    ours = measure("kelvora-cli pcr (Smart, --limit 3000)",
                   [kelvora, "pcr", "--target", tgt, "--primers", kelvora_primers(base + ".tsv"),
                    "--max-matches", "0", "--limit", "3000", "--json"], found_kelvora, t)
    ip = measure("ipcress -m %d" % mm, ["ipcress", "-p", "false", "-m", str(mm), base + ".ipcress", tgt], found_ipcress, t)
    line = "ratio ipcress -m %d / kelvora-cli: %.1f" % (mm, ip / ours)
    if mm:
        ipm = measure("ipcress -m %d -M 1024" % mm,
                      ["ipcress", "-p", "false", "-m", str(mm), "-M", "1024", base + ".ipcress", tgt], found_ipcress, t)
        line += "; ipcress -M 1024 / kelvora-cli: %.1f" % (ipm / ours)
    if with_ps:
        k = min(ps_pairs, n)
        ps_in = subset(base + ".primersearch", k, os.path.join(work, "ps_%d.primersearch" % k))
        names = {line.split()[0] for line in open(ps_in) if line.strip()}
        tk = {name: v for name, v in t.items() if name in names}
        ps = measure("primersearch -mismatchpercent 10 (%d pairs)" % k,
                     ["primersearch", "-seqall", tgt, "-infile", ps_in, "-mismatchpercent", "10",
                      "-outfile", "stdout", "-auto"], found_primersearch, tk)
        if k == n:
            line += "; primersearch / kelvora-cli: %.1f" % (ps / ours)
        else:
            ours_k = measure("kelvora-cli pcr on the same %d pairs" % k,
                             [kelvora, "pcr", "--target", tgt, "--primers",
                              kelvora_primers(subset(base + ".tsv", k, os.path.join(work, "pairs_%d%s.tsv" % (k, suffix)))),
                              "--max-matches", "0", "--limit", "3000", "--json"], found_kelvora, tk)
            line += "; primersearch / kelvora-cli (%d pairs): %.1f" % (k, ps / ours_k)
    print(line)

def found_kelvora_any(path, t):
    """Planted amplicons found in any record (same pair, same product size)."""
    d = json.load(open(path))
    got = {(a["forward"], a["reverse"], a["size"]) for a in d["amplicons"]}
    return sum((n + "_F", n + "_R", L) in got for n, (_, _, L) in t.items()), len(d["amplicons"])

def genome():
    global runs
    sizes = [int(x) for x in opt("--genome-sizes", "5 25 100").split()]
    counts = [int(x) for x in opt("--genome-pairs", "200 2000").split()]
    suffix = "_mm2" if opt("--variant", "exact") == "mm2" else ""
    ip_runs = int(opt("--ipcress-runs", str(runs)))
    ours_runs = runs
    for n in counts:
        t = truth(n, "synth_5M.fa")
        base = os.path.join(data, "pairs_%d%s" % (n, suffix))
        print("\n%d pairs %s, multi-record targets (%d planted amplicons a record)" % (n, suffix.strip("_") or "exact", len(t)))
        print("%-44s %9s %9s %9s %13s %9s" % ("tool", "wall s", "cpu s", "peak MB", "planted", "reported"))
        per_mb = []
        for size in sizes:
            tgt = os.path.join(data, "genome_%dM.fa" % size)
            if not os.path.exists(tgt):
                sys.exit("%s is missing: run bench/make_genome_data.py %s" % (tgt, data))
            runs = ours_runs
            ours = measure("kelvora-cli pcr --all-records %d Mb" % size,
                           [kelvora, "pcr", "--target", tgt, "--primers", kelvora_primers(base + ".tsv"), "--all-records",
                            "--max-matches", "0", "--limit", "3000", "--json"], found_kelvora_any, t)
            runs = ip_runs
            ip = measure("ipcress -m 2 %d Mb" % size, ["ipcress", "-p", "false", "-m", "2", base + ".ipcress", tgt],
                         found_ipcress, t)
            per_mb.append((size, ours / size))
            print("ratio ipcress / kelvora-cli on %d Mb: %.1f" % (size, ip / ours), flush=True)
        print("kelvora-cli seconds per Mb: " + ", ".join("%d Mb %.3f" % p for p in per_mb))
    runs = ours_runs

if "--genome" in args:
    genome()
elif "--all" in args:
    for target in ("synth_300k.fa", "synth_5M.fa"):
        for n in (20, 200, 2000):
            for suffix in ("", "_mm2"):
                case(n, suffix, target, False)
else:
    case(pairs, "_mm2", target, "--no-primersearch" not in args)
    case(pairs, "", target, False)
PY
