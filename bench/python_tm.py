#!/usr/bin/env python3
"""Tm of many primers from Python: kelvora.tm(list) against Biopython's
Bio.SeqUtils.MeltingTemp.Tm_NN (primer3-py has no Debian package).

Usage: PYTHONPATH=build-nogui/python python3 bench/python_tm.py [N] [--threads T] [--runs R]
Random 18-30-mers (seed 1); prints the median wall time of R runs of each and
the ratio. Biopython runs on N / 100 sequences and is scaled up (it takes about
a minute per 1 000 000).
"""
import argparse
import random
import statistics
import time

import kelvora

parser = argparse.ArgumentParser()
parser.add_argument("n", nargs="?", type=int, default=1000000)
parser.add_argument("--threads", type=int, default=1)
parser.add_argument("--runs", type=int, default=5)
args = parser.parse_args()

rng = random.Random(1)
sequences = ["".join(rng.choice("ACGT") for _ in range(rng.randint(18, 30))) for _ in range(args.n)]


def median_time(f, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


k = median_time(lambda: kelvora.tm(sequences, threads=args.threads), args.runs)
print(f"kelvora.tm, {args.n} sequences, {args.threads} thread(s): {k:.3f} s "
      f"({args.n / k / 1e6:.2f} M/s)")
try:
    from Bio.SeqUtils import MeltingTemp
except ImportError:
    print("Biopython is not installed (Debian: python3-biopython).")
else:
    part = sequences[: max(1, args.n // 100)]
    b = median_time(lambda: [MeltingTemp.Tm_NN(s) for s in part], max(1, args.runs // 2)) * args.n / len(part)
    print(f"Biopython Tm_NN, scaled to {args.n}: {b:.1f} s; kelvora is {b / k:.0f} times faster")
