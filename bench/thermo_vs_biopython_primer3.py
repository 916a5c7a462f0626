#!/usr/bin/env python3
"""Side-by-side check of kelvora-cli's reaction-condition Tm and free energies
against the anchors, printing each figure:

  Tm   kelvora-cli tm --file F <conditions>   vs Biopython Tm_NN (DNA_NN3, saltcorr 5|6|7,
       dnac1 = primer nM, dnac2 = template nM) + chem_correction, and vs primer3
       oligotm -tp 1 -sc 1 -mv Na+K -dv Mg -n dNTP -d primer nM for the primer3 method;
       random 15-35-mers, plus degenerate primers (mean over the plain variants)
  dG   kelvora-cli thermo --file F --salt-method primer3 --na 50 --primer-nm 50
       vs ntthal -a HAIRPIN | ANY (its defaults: 50 mM, no Mg, 50 nM, 37 C), and
       kelvora-cli thermo --mode end1 vs ntthal -a END1 on the same pairs:
       same call at -9 kcal/mol, |difference| <= 0.5 kcal/mol, Spearman rank correlation,
       and the cases that differ most; once for each structure choice (--choose lowest-dg,
       the default, highest-tm, and ntthal: the duplex ends as ntthal scores them;
       KELVORA_CHOICES=a,b limits them)

Usage: bench/thermo_vs_biopython_primer3.py [--cli PATH] [--tm N] [--fold N] [--seed S]
Needs python3-biopython and primer3 (oligotm, ntthal).
"""
import argparse
import json
import math
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from Bio.SeqUtils import MeltingTemp as mt

HERE = os.path.dirname(os.path.abspath(__file__))
PROFILES = [  # name, Na K Tris Mg dNTP primer template DMSO formamide(%)
    ("50 mM Na+", (50, 0, 0, 0, 0, 75, 0, 0, 0)),
    ("Taq buffer", (0, 50, 0, 1.5, 0.8, 200, 0, 0, 0)),
    ("HF + Tris + template + DMSO", (0, 50, 10, 2, 0.8, 500, 10, 5, 0)),
    ("mixed + formamide", (20, 30, 20, 3, 0.2, 250, 0, 0, 10)),
]
CHOICES = tuple(os.environ.get("KV_CHOICES", "lowest-dg,highest-tm,ntthal").split(","))
METHODS = {5: "santalucia1998", 6: "owczarzy2004", 7: "owczarzy2008"}


def cli_opts(p, method):
    na, k, tris, mg, dntp, primer, template, dmso, fmd = p
    return ["--na", str(na), "--k", str(k), "--tris", str(tris), "--mg", str(mg), "--dntp", str(dntp),
            "--primer-nm", str(primer), "--template-nm", str(template), "--dmso", str(dmso),
            "--formamide", str(fmd), "--salt-method", method]


def kelvora_tm(cli, seqs, opts, work):
    path = os.path.join(work, "tm.txt")
    with open(path, "w") as f:
        f.write("\n".join(seqs) + "\n")
    out = subprocess.run([cli, "tm", "--file", path] + opts, capture_output=True, text=True, check=True).stdout
    return [float(line.split("\t")[1].split()[0]) for line in out.splitlines()]


def bio_tm(seq, p, method):
    na, k, tris, mg, dntp, primer, template, dmso, fmd = p
    tm = mt.Tm_NN(seq, nn_table=mt.DNA_NN3, Na=na, K=k, Tris=tris, Mg=mg, dNTPs=dntp, dnac1=primer,
                  dnac2=template, saltcorr=method)
    return mt.chem_correction(tm, DMSO=dmso, fmd=fmd)


def variants(seq):
    codes = {"A": "A", "C": "C", "G": "G", "T": "T", "R": "AG", "Y": "CT", "S": "GC", "W": "AT", "K": "GT",
             "M": "AC", "N": "ACGT"}
    out = [""]
    for c in seq:
        out = [v + b for v in out for b in codes[c]]
    return out


def tm_section(cli, n, rng, work):
    seqs = ["".join(rng.choice("ACGT") for _ in range(rng.randint(15, 35))) for _ in range(n)]
    print("Tm under conditions, %d random 15-35-mers per line" % n)
    print("%-16s %-30s %12s %12s" % ("method", "profile", "max |diff|", "within"))
    for method, name in METHODS.items():
        for pname, p in PROFILES:
            if method == 7 and p[3] > 0 and p[4] > p[3]:
                continue
            got = kelvora_tm(cli, seqs, cli_opts(p, name), work)
            ref = [bio_tm(s, p, method) for s in seqs]
            d = [abs(a - b) for a, b in zip(got, ref)]
            print("%-16s %-30s %12.2e %11.4f%%" % (name, pname, max(d), 100.0 * sum(x <= 0.01 for x in d) / n))
    # primer3 method against oligotm (one process a primer: a sample of n)
    p3 = [(50, 0, 0, 50, 0), (50, 1.5, 0.6, 50, 0), (0, 1.5, 0.8, 200, 50)]
    for na, mg, dntp, primer, k in p3:
        opts = ["--na", str(na), "--k", str(k), "--mg", str(mg), "--dntp", str(dntp), "--primer-nm", str(primer),
                "--salt-method", "primer3"]
        got = kelvora_tm(cli, seqs, opts, work)

        def oligo(s):
            return float(subprocess.run(["oligotm", "-tp", "1", "-sc", "1", "-mv", str(na + k), "-dv", str(mg),
                                         "-n", str(dntp), "-d", str(primer), s],
                                        capture_output=True, text=True, check=True).stdout)

        with ThreadPoolExecutor(2) as pool:
            ref = list(pool.map(oligo, seqs))
        d = [abs(a - b) for a, b in zip(got, ref)]
        print("%-16s %-30s %12.2e %11.4f%%" % ("primer3", "mv %g dv %g dNTP %g %g nM" % (na + k, mg, dntp, primer),
                                                max(d), 100.0 * sum(x <= 0.05 for x in d) / n))
    # degenerate primers: the mean over the plain variants
    deg = []
    for _ in range(200):
        s = list("".join(rng.choice("ACGT") for _ in range(rng.randint(18, 28))))
        for _ in range(rng.randint(1, 3)):
            s[rng.randrange(len(s))] = rng.choice("RYSWKMN")
        deg.append("".join(s))
    p = PROFILES[1][1]
    got = kelvora_tm(cli, deg, cli_opts(p, "owczarzy2008"), work)
    ref = [sum(bio_tm(v, p, 7) for v in variants(s)) / len(variants(s)) for s in deg]
    print("%-16s %-30s %12.2e  (200 degenerate primers, mean of the variants)" %
          ("owczarzy2008", "Taq buffer", max(abs(a - b) for a, b in zip(got, ref))))


def ntthal(case):
    kind, a, b = case
    mode = {"hairpin": "HAIRPIN", "dimer": "ANY", "end1": "END1"}[kind]
    args = ["ntthal", "-a", mode, "-s1", a] + ([] if kind == "hairpin" else ["-s2", b])
    out = subprocess.run(args, capture_output=True, text=True).stdout
    first = out.split("\n")[0]
    return (float(first.split("dG = ")[1].split()[0]) / 1000 if "dG = " in first else 0.0), out


def ranks(v):
    order = sorted(range(len(v)), key=lambda i: v[i])
    r = [0.0] * len(v)
    i = 0
    while i < len(order):  # ties share their mean rank
        j = i
        while j + 1 < len(order) and v[order[j + 1]] == v[order[i]]:
            j += 1
        for k in range(i, j + 1):
            r[order[k]] = (i + j) / 2.0
        i = j + 1
    return r


def spearman(x, y):
    rx, ry = ranks(x), ranks(y)
    mx, my = sum(rx) / len(rx), sum(ry) / len(ry)
    num = sum((a - mx) * (b - my) for a, b in zip(rx, ry))
    return num / math.sqrt(sum((a - mx) ** 2 for a in rx) * sum((b - my) ** 2 for b in ry))


def fold_section(cli, n, rng, work, show):
    comp = {"A": "T", "C": "G", "G": "C", "T": "A"}
    cases = []
    for k in range(n):
        a = "".join(rng.choice("ACGT") for _ in range(rng.randint(15, 35)))
        b = "".join(rng.choice("ACGT") for _ in range(rng.randint(15, 35)))
        if k % 2 == 0:
            if rng.random() < 0.3:  # a partly complementary partner
                rc = "".join(comp[c] for c in reversed(a))
                s = rng.randint(0, len(rc) - 8)
                b = b[:5] + rc[s:s + rng.randint(6, 14)] + b[5:]
            cases.append(("dimer", a, b))
        else:
            if rng.random() < 0.3:  # a built-in stem
                stem = a[2:2 + rng.randint(4, 8)]
                a += "".join(rng.choice("ACGT") for _ in range(rng.randint(3, 8))) + "".join(
                    comp[c] for c in reversed(stem))
            cases.append(("hairpin", a, a))
    path = os.path.join(work, "fold.txt")
    with open(path, "w") as f:
        f.write("".join("%s\t%s\n" % (a, b) if kind == "dimer" else "%s\n" % a for kind, a, b in cases))
    opts = ["--salt-method", "primer3", "--na", "50", "--primer-nm", "50"]

    def run(extra):
        # unrounded (--json), so that a call at the cut-off is not decided by rounding
        out = subprocess.run([cli, "thermo", "--file", path, "--json"] + opts + extra, capture_output=True,
                             text=True, check=True).stdout
        return json.loads(out)["rows"]

    # kelvora's free energies, by the structure reported: lowest dG (its default) or highest Tm (ntthal's)
    pairs = [(a, b) for kind, a, b in cases if kind == "dimer"]
    mine = {}
    for choice in CHOICES:
        out, end1 = run(["--choose", choice]), run(["--choose", choice, "--mode", "end1"])
        v = [row["heterodimer_dg"] if kind == "dimer" else row["hairpin_dg"] for (kind, a, b), row in zip(cases, out)]
        # the same pairs under ntthal -a END1
        v += [row["heterodimer_dg"] for (kind, a, b), row in zip(cases, end1) if kind == "dimer"]
        mine[choice] = v
    cases += [("end1", a, b) for a, b in pairs]
    with ThreadPoolExecutor(2) as pool:
        theirs = list(pool.map(ntthal, cases))
    ref = [t[0] for t in theirs]
    # ntthal reports its structure even when its free energy is above zero;
    # kelvora reports no structure (0) there: the figures read both ways
    clamped = [min(r, 0.0) for r in ref]
    print("\nFree energy at 37 C against ntthal (50 mM Na+, 50 nM), %d cases (+ the pairs again under END1)" % n)
    for choice in CHOICES:
        for label, theirs_dg in (("ntthal's dG as printed", ref),
                                 ("ntthal's dG above 0 read as 0 (no structure)", clamped)):
            print("kelvora --choose %s, %s" % (choice, label))
            for kind in ("dimer", "hairpin", "all", "end1"):
                idx = [i for i, c in enumerate(cases) if c[0] == kind or (kind == "all" and c[0] != "end1")]
                m = mine[choice]
                same = sum((m[i] < -9) == (theirs_dg[i] < -9) for i in idx) / len(idx)
                close = sum(abs(m[i] - theirs_dg[i]) <= 0.5 for i in idx) / len(idx)
                rho = spearman([m[i] for i in idx], [theirs_dg[i] for i in idx])
                # where the structure matters: either side below -5 kcal/mol
                strong = [i for i in idx if min(m[i], theirs_dg[i]) < -5]
                close5 = sum(abs(m[i] - theirs_dg[i]) <= 0.5 for i in strong) / max(1, len(strong))
                worst = max(abs(m[i] - theirs_dg[i]) for i in idx)
                print("  %-8s n=%5d  same call at -9: %6.2f%%  within 0.5 kcal/mol: %6.2f%%  Spearman: %.4f"
                      "  (below -5: n=%d, within 0.5: %.2f%%)  max |diff| %.4f" %
                      (kind, len(idx), 100 * same, 100 * close, rho, len(strong), 100 * close5, worst))
    for choice in CHOICES:
        m = mine[choice]
        worst = sorted(range(len(cases)), key=lambda i: -abs(m[i] - clamped[i]))[:show]
        print("\nMost differing cases, kelvora --choose %s:" % choice)
        for i in worst:
            kind, a, b = cases[i]
            print("%s %s %s  kelvora %.2f  ntthal %.2f" % (kind, a, "" if kind == "hairpin" else b, m[i], ref[i]))
            print(subprocess.run([cli, "thermo", a] + ([] if kind == "hairpin" else [b]) + opts +
                                 ["--choose", choice] + (["--mode", "end1"] if kind == "end1" else []),
                                 capture_output=True, text=True).stdout.rstrip())
            print("ntthal:\n" + theirs[i][1].rstrip() + "\n")

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=os.path.join(HERE, "..", "build", "tools", "cli", "kelvora-cli"))
    ap.add_argument("--tm", type=int, default=10000)
    ap.add_argument("--fold", type=int, default=10000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--show", type=int, default=5)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    with tempfile.TemporaryDirectory() as work:
        if a.tm:
            tm_section(a.cli, a.tm, rng, work)
        if a.fold:
            fold_section(a.cli, a.fold, rng, work, a.show)


if __name__ == "__main__":
    sys.exit(main())
