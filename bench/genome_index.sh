#!/usr/bin/env bash
# The genome index side by side with the streaming scan (and ipcress on a part).
#
# Usage: bench/genome_index.sh DATA_DIR SIZE_MB [options]
#   DATA_DIR holds genome_<SIZE>M.fa and pairs_<SIZE>M_<N>.{tsv,ipcress}
#   (bench/make_synthetic_genome.py DATA_DIR SIZE_MB RECORDS writes them).
#   --pairs "10 200 2000"   pair counts to query (default all three)
#   --runs R                runs per measure; medians are printed (default 3)
#   --threads "1 2"         thread counts of the index queries (default "1 2")
#   --no-scan               leave the streaming scan out (it takes long on 1 Gb)
#   --ipcress MB            also run ipcress (-m 2, as bench/vpcr_vs_ipcress.sh) on the first MB megabases,
#                           with 10 and 200 pairs, and kelvora-cli on the same part
#   --kelvora PATH          kelvora-cli to run (default build/tools/cli/kelvora-cli)
# kelvora-cli runs pcr with --max-matches 0 --limit 3000 --json. For each run: median wall
# time, median CPU (user + sys), peak memory (largest, /usr/bin/time -v). "cold" runs first
# evict the index (or genome) file from the page cache (posix_fadvise DONTNEED, that file
# only). The answers of the index and of the scan are compared byte for byte.
set -euo pipefail
if [[ $# -lt 2 || "$1" == -* ]]; then
  sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
HERE=$(cd "$(dirname "$0")/.." && pwd)
export GI_DATA=$1 GI_SIZE=$2 GI_KELVORA=$HERE/build/tools/cli/kelvora-cli
shift 2
ARGS=("$@")
for i in "${!ARGS[@]}"; do
  if [[ "${ARGS[$i]}" == "--kelvora" ]]; then GI_KELVORA=$(realpath "${ARGS[$((i + 1))]}"); fi
done
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }
[[ -x "$GI_KELVORA" ]] || { echo "kelvora-cli not found at $GI_KELVORA (build it or pass --kelvora)" >&2; exit 2; }
exec python3 - "${ARGS[@]}" <<'PY'
import hashlib, os, statistics, subprocess, sys, tempfile

data, size, kelvora = os.environ["GI_DATA"], int(os.environ["GI_SIZE"]), os.environ["GI_KELVORA"]
args = sys.argv[1:]
def opt(name, default):
    return args[args.index(name) + 1] if name in args else default
counts = [int(x) for x in opt("--pairs", "10 200 2000").split()]
runs = int(opt("--runs", "3"))
threads = [int(x) for x in opt("--threads", "1 2").split()]
genome = os.path.join(data, "genome_%dM.fa" % size)
index = os.path.join(data, "genome_%dM.kix" % size)
work = tempfile.mkdtemp(prefix="gi_")

def evict(path):
    fd = os.open(path, os.O_RDONLY)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)

def timed(cmd, out_path, cold=None):
    if cold:
        evict(cold)
    with open(out_path, "w") as out:
        p = subprocess.run(["/usr/bin/time", "-v"] + cmd, stdout=out, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), p.stderr[-2000:]))
    f = {}
    for line in p.stderr.splitlines():
        k, _, v = line.strip().rpartition(": ")
        f[k] = v
    h, m, s = (["0"] * 3 + f["Elapsed (wall clock) time (h:mm:ss or m:ss)"].split(":"))[-3:]
    return (int(h) * 3600 + int(m) * 60 + float(s),
            float(f["User time (seconds)"]) + float(f["System time (seconds)"]),
            int(f["Maximum resident set size (kbytes)"]))

def measure(label, cmd, cold=None, n=None):
    out = os.path.join(work, "out.txt")
    rs = [timed(cmd, out, cold) for _ in range(n or runs)]
    wall, cpu = statistics.median(r[0] for r in rs), statistics.median(r[1] for r in rs)
    peak = max(r[2] for r in rs) / 1024
    digest = hashlib.sha1(open(out, "rb").read()).hexdigest()[:12]
    print("%-52s %9.3f %9.3f %9.1f  %s" % (label, wall, cpu, peak, digest), flush=True)
    return wall, digest, cpu

print("genome %s (%.1f MB), machine shared with other jobs (2 cores)" % (genome, os.path.getsize(genome) / 1e6))
print("%-52s %9s %9s %9s  %s" % ("run", "wall s", "cpu s", "peak MB", "answer"))
measure("index build", [kelvora, "index", genome, "--out", index], n=1)
print("index on disk: %.1f MB" % (os.path.getsize(index) / 1e6))
for n in counts:
    primers = os.path.join(data, "pairs_%dM_%d.tsv" % (size, n))
    common = ["--primers", primers, "--max-matches", "0", "--limit", "3000", "--json"]
    print("\n%d pairs" % n)
    results = {}
    for t in threads:
        results["index warm %d" % t] = measure("pcr --index, warm cache, --threads %d" % t,
                                               [kelvora, "pcr", "--index", index, "--threads", str(t)] + common)
    t = threads[-1]
    results["index cold"] = measure("pcr --index, cold cache, --threads %d" % t,
                                    [kelvora, "pcr", "--index", index, "--threads", str(t)] + common, cold=index)
    if "--no-scan" not in args:
        results["scan"] = measure("pcr --target --all-records (streaming), --threads %d" % t,
                                  [kelvora, "pcr", "--target", genome, "--all-records", "--threads", str(t)] + common)
        same = len({r[1] for r in results.values()}) == 1
        print("same answer from the index and the scan: %s; scan / index (warm): %.2f"
              % ("yes" if same else "NO", results["scan"][0] / results["index warm %d" % t][0]))
    if len(threads) > 1:
        t1, tn = results["index warm %d" % threads[0]][0], results["index warm %d" % threads[-1]][0]
        print("index query, --threads %d / --threads %d: %.2f" % (threads[0], threads[-1], t1 / tn))
        if threads[0] == 1:
            # Amdahl: T(k) = T1 (s + (1 - s) / k); s from the two measured counts.
            k = threads[-1]
            share = min(1.0, max(0.0, (tn / t1 - 1 / k) / (1 - 1 / k)))
            print("serial share %.2f; predicted warm query on 8 cores %.2f s, on 32 cores %.2f s"
                  % (share, t1 * (share + (1 - share) / 8), t1 * (share + (1 - share) / 32)))
            busy = t1 / results["index warm 1"][2]
            if busy > 1.2:
                print("(one thread took %.1f times its CPU time: other jobs hold the cores, so the "
                      "share above says little; take it from a profile)" % busy)

mb = int(opt("--ipcress", "0"))
if mb:
    part = os.path.join(work, "part_%dM.fa" % mb)
    with open(genome) as src, open(part, "w") as dst:
        kept = 0
        for line in src:
            if not line.startswith(">"):
                kept += len(line) - 1
            dst.write(line)
            if kept >= mb * 1000000:
                break
    for n in (10, 200):
        print("\n%d pairs on the first %d Mb (ipcress -m 2, kelvora-cli streaming and indexed)" % (n, mb))
        base = os.path.join(data, "pairs_%dM_%d" % (size, n))
        common = ["--primers", base + ".tsv", "--max-matches", "0", "--limit", "3000", "--json"]
        ours = measure("kelvora-cli pcr --all-records", [kelvora, "pcr", "--target", part, "--all-records"] + common)
        pidx = part + ".kix"
        subprocess.run([kelvora, "index", part, "--out", pidx], check=True, stdout=subprocess.DEVNULL)
        oidx = measure("kelvora-cli pcr --index", [kelvora, "pcr", "--index", pidx] + common)
        ip = measure("ipcress -m 2", ["ipcress", "-p", "false", "-m", "2", base + ".ipcress", part], n=1)
        print("ipcress / kelvora-cli streaming: %.1f; ipcress / kelvora-cli index: %.1f"
              % (ip[0] / ours[0], ip[0] / oidx[0]))
PY
