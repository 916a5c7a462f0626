#!/usr/bin/env python3
"""A synthetic multi-record genome and primer pairs drawn from it, for bench/genome_index.sh.

Usage: bench/make_synthetic_genome.py OUT_DIR SIZE_MB RECORDS [SEED]
Writes OUT_DIR/genome_<SIZE>M.fa: RECORDS records (chr1..), random bases with
N runs (a few a record, 1-50 kb, one at each record's start), lower-case runs
(about a tenth of the bases, as soft-masked repeats) and copies of a few
1-kb segments spread over the records; 60-column lines. Also
OUT_DIR/pairs_<SIZE>M_<N>.tsv (ID, sequence; NAME_F, NAME_R) and
OUT_DIR/pairs_<SIZE>M_<N>.ipcress (exonerate's format, product 50-3000) for
N = 10, 200 and 2000 pairs, each pair taken around a random site of the
genome (product 150-1500 bases). Deterministic for a seed. Do not commit
the output: 1 Gb takes about 1 GB of disk.
"""
import os
import random
import sys

if len(sys.argv) < 4:
    sys.exit(__doc__)
out, size_mb, records = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
os.makedirs(out, exist_ok=True)
ACGT = bytes.maketrans(bytes(range(256)), bytes(b"ACGT"[i & 3] for i in range(256)))
LOWER = bytes.maketrans(b"ACGTN", b"acgtn")
COMP = bytes.maketrans(b"ACGTacgt", b"TGCAtgca")
total = size_mb * 1000000
segments = [rng.randbytes(1000).translate(ACGT) for _ in range(20)]
path = os.path.join(out, "genome_%dM.fa" % size_mb)
sites = []  # (record name, upper sequence piece) for the primer pairs
with open(path, "wb") as f:
    for k in range(records):
        n = total // records + (total % records if k == records - 1 else 0)
        seq = bytearray(rng.randbytes(n).translate(ACGT))
        for _ in range(max(1, n // 5000000)):  # segment copies
            at = rng.randrange(0, max(1, n - 1000))
            seq[at:at + 1000] = rng.choice(segments)[: len(seq[at:at + 1000])]
        for _ in range(max(1, n // 1000000)):  # soft-masked runs, ~10 % of the bases
            at, length = rng.randrange(0, n), rng.randrange(10000, 190000)
            seq[at:at + length] = bytes(seq[at:at + length]).translate(LOWER)
        runs = [(0, min(n // 10, rng.randrange(1000, 50000)))]
        runs += [(rng.randrange(0, n), rng.randrange(1000, 50000)) for _ in range(3)]
        for at, length in runs:
            seq[at:at + length] = b"N" * len(seq[at:at + length])
        for _ in range(2000 // records + 2):
            at = rng.randrange(0, max(1, n - 2000))
            piece = bytes(seq[at:at + 2000]).upper()
            if b"N" not in piece:
                sites.append(piece)
        f.write(b">chr%d synthetic record %d of %d\n" % (k + 1, k + 1, records))
        for i in range(0, n, 60):
            f.write(seq[i:i + 60])
            f.write(b"\n")
print(path)
rng.shuffle(sites)
for count in (10, 200, 2000):
    base = os.path.join(out, "pairs_%dM_%d" % (size_mb, count))
    with open(base + ".tsv", "w") as tsv, open(base + ".ipcress", "w") as ip:
        for i in range(count):
            piece = sites[i % len(sites)]
            length = rng.randrange(150, 1500)
            start = rng.randrange(0, len(piece) - length)
            fwd = piece[start:start + 20].decode()
            rev = piece[start + length - 20:start + length].translate(COMP)[::-1].decode()
            tsv.write("P%d_F\t%s\nP%d_R\t%s\n" % (i, fwd, i, rev))
            ip.write("P%d %s %s 50 3000\n" % (i, fwd, rev))
    print(base + ".tsv")
