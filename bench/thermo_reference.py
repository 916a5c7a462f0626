#!/usr/bin/env python3
"""Writes the reference table of melting temperatures under reaction conditions
(tests/data/thermo_tm_reference.tsv) from the two anchors:

  Biopython  Tm_NN(seq, nn_table=DNA_NN3, Na, K, Tris, Mg, dNTPs, dnac1=primer nM,
             dnac2=template nM, saltcorr=5|6|7), then chem_correction(tm, DMSO, fmd)
             (fmdmethod 1 for formamide in %, 2 with the GC percent for formamide in M)
  primer3    oligotm -tp 1 -sc 1 -mv Na+K -dv Mg -n dNTP -d primer nM

Usage: bench/thermo_reference.py [ROWS] > tests/data/thermo_tm_reference.tsv
Needs python3-biopython and primer3 (oligotm). Columns: method, Na, K, Tris, Mg, dNTP
(mM), primer, template (nM), DMSO (%), formamide, formamide unit, sequence, Tm.
"""
import random
import subprocess
import sys

from Bio.SeqUtils import MeltingTemp as mt

PROFILES = [  # Na K Tris Mg dNTP primer template DMSO formamide unit
    (50, 0, 0, 0, 0, 75, 0, 0, 0, "%"),
    (0, 50, 0, 1.5, 0.8, 200, 0, 0, 0, "%"),
    (0, 50, 10, 2, 0.8, 500, 10, 5, 0, "%"),
    (20, 30, 20, 3, 0.2, 250, 0, 0, 10, "%"),
    (50, 0, 0, 1.5, 0.6, 50, 0, 0, 0.5, "M"),
    (100, 0, 0, 0, 1, 100, 50, 2, 0, "%"),
    (0, 0, 0, 5, 1, 200, 0, 0, 0, "%"),
    (10, 0, 0, 20, 0, 300, 0, 0, 0, "%"),
]
P3_PROFILES = [  # Na K Mg dNTP primer
    (50, 0, 0, 0, 50), (50, 0, 1.5, 0.6, 50), (0, 50, 1.5, 0.8, 200), (20, 30, 3, 0.2, 250), (60, 0, 3, 3, 100),
]
METHODS = {5: "santalucia1998", 6: "owczarzy2004", 7: "owczarzy2008"}


def biopython(seq, p, method):
    na, k, tris, mg, dntp, primer, template, dmso, fmd, unit = p
    tm = mt.Tm_NN(seq, nn_table=mt.DNA_NN3, Na=na, K=k, Tris=tris, Mg=mg, dNTPs=dntp, dnac1=primer,
                  dnac2=template, saltcorr=method)
    gc = 100.0 * sum(c in "GC" for c in seq) / len(seq)
    return mt.chem_correction(tm, DMSO=dmso, fmd=fmd, fmdmethod=2 if unit == "M" else 1, GC=gc)


def oligotm(seq, p):
    na, k, mg, dntp, primer = p
    args = ["oligotm", "-tp", "1", "-sc", "1", "-mv", repr(na + k), "-dv", repr(mg), "-n", repr(dntp),
            "-d", repr(primer), seq]
    return float(subprocess.run(args, capture_output=True, text=True, check=True).stdout)


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 240
    rng = random.Random(17)
    out = sys.stdout
    for n in range(rows):
        seq = "".join(rng.choice("ACGT") for _ in range(rng.randint(15, 35)))
        if n % 4 == 3:
            p = P3_PROFILES[n // 4 % len(P3_PROFILES)]
            full = (p[0], p[1], 0, p[2], p[3], p[4], 0, 0, 0, "M")
            out.write("primer3\t%s\t%s\t%.6f\n" % ("\t".join(str(v) for v in full), seq, oligotm(seq, p)))
            continue
        p = PROFILES[n % len(PROFILES)]
        method = (5, 6, 7)[n // len(PROFILES) % 3]
        if method == 7 and p[3] > 0 and p[4] > p[3]:
            method = 6
        out.write("%s\t%s\t%s\t%.6f\n" % (METHODS[method], "\t".join(str(v) for v in p), seq,
                                            biopython(seq, p, method)))


if __name__ == "__main__":
    main()
