#!/usr/bin/env python3
"""The files kelvora-cli exports, read by the field's own tools.

Usage: check_exports.py KELVORA_CLI DATA_DIR WORK_DIR

- bedtools getfasta -s on the BED amplicons gives exactly the FASTA output's
  products; bedtools sort and bed12tobed6 read the BED / BED12 files;
- gt gff3validator accepts the GFF3;
- Biopython reads the GenBank record with its primer_bind features;
- openpyxl opens the .xlsx order sheets with the expected cells;
- JSON Lines hold the same objects as the JSON answer;
- a refused input leaves an existing --out file as it was.
"""
import json
import os
import shutil
import subprocess
import sys
import warnings

CLI, DATA, WORK = sys.argv[1:4]
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, file=sys.stderr)


def run(args, expect=0, **kw):
    p = subprocess.run(args, capture_output=True, text=True, **kw)
    if p.returncode != expect:
        sys.exit("%s exited %d (expected %d):\n%s" % (" ".join(args), p.returncode, expect, p.stderr))
    return p


def fasta_entries(text):
    entries, name = [], None
    for line in text.splitlines():
        if line.startswith(">"):
            entries.append([line[1:], ""])
        elif entries:
            entries[-1][1] += line.strip()
    return entries


# The genome: the lac operon (target of most sample primers; a stretch in
# lower case, as a soft-masked genome has it) before the three records.
# bedtools writes its .fai beside it.
genome = os.path.join(WORK, "genome.fasta")
lac = json.loads(run([CLI, "target", os.path.join(DATA, "ECOLAC.gcg"), "--json"]).stdout)["sequence"]
lac = lac[:600] + lac[600:1500].lower() + lac[1500:]
with open(genome, "w") as f:
    f.write(">ECOLAC lac operon\n" + "".join(lac[i:i + 70] + "\n" for i in range(0, len(lac), 70)))
    f.write(open(os.path.join(DATA, "three_records.fasta")).read())
primers = os.path.join(DATA, "primers.tsv")
pcr = [CLI, "pcr", "--target", genome, "--primers", primers, "--all-records", "--limit", "3000"]


def export(fmt):
    path = os.path.join(WORK, "out." + fmt)
    run(pcr + ["--format", fmt, "--out", path])
    with open(path) as f:
        return path, f.read()


# BED and FASTA agree through bedtools.
bed_path, bed = export("bed")
fasta_path, fasta = export("fasta")
products = fasta_entries(fasta)
check(len(products) > 10, "the run gives products (%d)" % len(products))
bed_lines = [l.split("\t") for l in bed.splitlines()]
check(all(len(c) == 6 for c in bed_lines), "every BED line has 6 columns")
amplicon_lines = [c for c in bed_lines if "+" in c[3]]
check(len(amplicon_lines) == len(products), "one BED line per product")
check(any("+" not in c[3] for c in bed_lines), "primer sites without product are in the BED")
only_amplicons = os.path.join(WORK, "amplicons.bed")
with open(only_amplicons, "w") as f:
    f.write("".join("\t".join(c) + "\n" for c in amplicon_lines))
got = run(["bedtools", "getfasta", "-s", "-fi", genome, "-bed", only_amplicons]).stdout
got_seqs = [s for _, s in fasta_entries(got)]
check(got_seqs == [s for _, s in products], "bedtools getfasta -s gives the FASTA output's products")
for (header, _), c in zip(products, amplicon_lines):
    name, place, size = header.split(" ")
    first, last = place.rsplit(":", 1)[1].split("-")
    check(name == c[3] and int(first) == int(c[1]) + 1 and int(last) == int(c[2]), "header %s matches BED" % header)
    check(size == "size=%d" % (int(c[2]) - int(c[1])), "size of %s" % header)
sorted_bed = run(["bedtools", "sort", "-i", bed_path]).stdout
check(sorted(sorted_bed.splitlines()) == sorted(bed.splitlines()), "bedtools sort keeps every BED line")
with open(os.path.join(WORK, "sorted.bed"), "w") as f:
    f.write(sorted_bed)
run(["bedtools", "merge", "-i", os.path.join(WORK, "sorted.bed")])

bed12_path, bed12 = export("bed12")
six = run(["bedtools", "bed12tobed6", "-i", bed12_path]).stdout.splitlines()
blocks = sum(int(l.split("\t")[9]) for l in bed12.splitlines())
check(len(six) == blocks, "bed12tobed6 gives one line per block")
run(["bedtools", "sort", "-i", bed12_path])
for l in bed12.splitlines():
    c = l.split("\t")
    check([c[0], c[1], c[2], c[3]] in [x[:4] for x in bed_lines], "BED12 line %s is a BED line too" % c[3])

# GFF3 through genometools.
gff_path, gff = export("gff3")
v = subprocess.run(["gt", "gff3validator", gff_path], capture_output=True, text=True)
check(v.returncode == 0, "gt gff3validator accepts the GFF3: " + v.stderr.strip())
check(gff.count("\tPCR_product\t") == len(products), "one PCR_product per product")

# primer.bed: two primers per product, read back as primers.
pb_path, pb = export("primer-bed")
check(len(pb.splitlines()) == 2 * len(products), "two primer.bed lines per product")
run([CLI, "duplicates", "--primers", pb_path, "--json"])

# GenBank with primer sites, read by Biopython (and by Kelvora: target).
gb_path = os.path.join(WORK, "sites.gb")
single = os.path.join(DATA, "U87107.embl")
run([CLI, "pcr", "--target", single, "--primers", primers, "--format", "genbank", "--out", gb_path])
answer = json.loads(run([CLI, "pcr", "--target", single, "--primers", primers, "--json"]).stdout)
from Bio import SeqIO  # noqa: E402

with warnings.catch_warnings():
    warnings.simplefilter("error")
    record = SeqIO.read(gb_path, "genbank")
original = SeqIO.read(single, "embl")
check(str(record.seq).upper() == str(original.seq).upper(), "GenBank sequence read back by Biopython")
sites = [f for f in record.features if f.type == "primer_bind"]
check(len(sites) == len(answer["matches"]) > 0, "one primer_bind per match")
for f, m in zip(sites, answer["matches"]):
    check(f.qualifiers["label"] == [m["id"]], "label of %s" % m["id"])
    check(f.location.strand == (-1 if m["direction"] == "B" else 1), "strand of %s" % m["id"])
    check(int(f.location.start) == max(0, m["start"] - 1), "start of %s" % m["id"])
back = json.loads(run([CLI, "target", gb_path, "--json"]).stdout)
check(back["format"] == "GenBank" and back["length"] == len(original.seq), "Kelvora reads the GenBank back")

# JSON Lines: the JSON answer's objects, one a line.
lines = [json.loads(l) for l in run(pcr + ["--format", "jsonl"]).stdout.splitlines()]
whole = json.loads(run(pcr + ["--json"]).stdout)
strip = lambda kind: [{k: v for k, v in o.items() if k != "kind"} for o in lines if o["kind"] == kind]
check(strip("match") == whole["matches"], "jsonl matches equal the JSON matches")
check(strip("amplicon") == whole["amplicons"], "jsonl amplicons equal the JSON amplicons")
check(run(pcr + ["--format", "json"]).stdout == run(pcr + ["--json"]).stdout, "--format json is --json")

# Order sheets.
import openpyxl  # noqa: E402

tsv = [l.split("\t") for l in open(primers).read().splitlines() if l.strip()]
plate_path = os.path.join(WORK, "plate.xlsx")
run([CLI, "order", "--primers", primers, "--sheet", "plate", "--out", plate_path])
ws = openpyxl.load_workbook(plate_path)["Plate 1"]
check([c.value for c in ws[1]] == ["Well Position", "Name", "Sequence"], "plate header")
check([c.value for c in ws[2]] == ["A1", tsv[0][0], tsv[0][1]], "first plate row")
check([c.value for c in ws[10]] == ["A2", tsv[8][0], tsv[8][1]], "the ninth oligo starts column 2")
check(ws.max_row == len(tsv) + 1, "one row per oligo")
tubes_path = os.path.join(WORK, "tubes.xlsx")
run([CLI, "order", "--primers", primers, "--sheet", "tubes", "--scale", "100nm", "--purification", "HPLC",
     "--out", tubes_path])
ws = openpyxl.load_workbook(tubes_path)["Tubes"]
check([c.value for c in ws[1]] == ["Name", "Sequence", "Scale", "Purification"], "tubes header")
check([c.value for c in ws[3]] == [tsv[1][0], tsv[1][1], "100nm", "HPLC"], "second tube row")
# 100 oligos by row: a second plate of 4, with a warning; a degenerate code and a tail kept.
many = os.path.join(WORK, "many.tsv")
with open(many, "w") as f:
    for i in range(100):
        f.write("O%03d\t%s\n" % (i + 1, "gaattcACGTRYACGTAC" if i == 99 else tsv[i % len(tsv)][1]))
rows_path = os.path.join(WORK, "rows.xlsx")
p = run([CLI, "order", "--primers", many, "--sheet", "plate", "--fill", "row", "--out", rows_path])
check("Plate 2 holds 4 oligos" in p.stderr, "small plate warned: " + p.stderr)
book = openpyxl.load_workbook(rows_path)
check(book.sheetnames == ["Plate 1", "Plate 2"], "a new plate after 96")
check([c.value for c in book["Plate 1"][3]][:2] == ["A2", "O002"], "filled by row")
check([c.value for c in book["Plate 1"][14]][:2] == ["B1", "O013"], "row B after A12")
check([c.value for c in book["Plate 2"][5]] == ["A4", "O100", "gaattcACGTRYACGTAC"], "tail and IUPAC kept")
# Refused rows name the row and write nothing.
bad = os.path.join(WORK, "bad.tsv")
with open(bad, "w") as f:
    f.write("ok\tACGT\nThisNameIsFarTooLongForAnyOrderForm\tACGT\n")
p = run([CLI, "order", "--primers", bad, "--sheet", "tubes", "--out", os.path.join(WORK, "bad.csv")], expect=2)
check("Row 2" in p.stderr and "at most 30" in p.stderr, "long name refused: " + p.stderr)
check(not os.path.exists(os.path.join(WORK, "bad.csv")), "nothing written for a refused sheet")

# A failing run keeps the file that --out names.
keep = os.path.join(WORK, "keep.bed")
with open(keep, "w") as f:
    f.write("old\n")
run([CLI, "pcr", "--target", os.path.join(WORK, "missing.fa"), "--primers", primers, "--format", "bed",
     "--out", keep], expect=2)
check(open(keep).read() == "old\n", "a refused run leaves --out as it was")
check(not any(n.endswith(".tmp") for n in os.listdir(WORK)), "no temporary file left behind")

if failures:
    sys.exit("%d check(s) failed" % len(failures))
print("all export checks passed")
