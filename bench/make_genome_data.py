#!/usr/bin/env python3
"""Multi-record genome-scale targets for bench/vpcr_vs_ipcress.sh --genome.

Usage: bench/make_genome_data.py DATA_DIR
Reads DATA_DIR/synth_5M.fa (written by make_data.py) and writes into DATA_DIR
genome_5M.fa (1 record), genome_25M.fa (5 records) and genome_100M.fa
(20 records): record k is synth_5M rotated by k x 487123 bases, 70-column
lines, named chr1, chr2, ... Each record holds every planted amplicon of
truth_N.tsv except the few its rotation point cuts.
"""
import os
import sys

if len(sys.argv) != 2:
    sys.exit(__doc__)
data = sys.argv[1]
seq = "".join(line.strip() for line in open(os.path.join(data, "synth_5M.fa")) if not line.startswith(">"))
n = len(seq)
for records in (1, 5, 20):
    path = os.path.join(data, "genome_%dM.fa" % (records * n // 1000000))
    with open(path, "w") as out:
        for k in range(records):
            start = (k * 487123) % n
            rotated = seq[start:] + seq[:start]
            out.write(">chr%d rotation %d of synth_5M\n" % (k + 1, start))
            for i in range(0, n, 70):
                out.write(rotated[i:i + 70] + "\n")
    print(path)
