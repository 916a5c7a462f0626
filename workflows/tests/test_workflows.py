"""The Snakemake workflow and the CWL descriptions, run on small files with
the kelvora-cli found on the PATH, compared with direct kelvora-cli runs."""

import csv
import json
import os
import shutil
import subprocess

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "tests", "data")
SNAKEFILE = os.path.join(ROOT, "workflows", "snakemake", "Snakefile")
CWL = os.path.join(ROOT, "workflows", "cwl")


def cli(*args):
    p = subprocess.run(["kelvora-cli", *map(str, args)], capture_output=True, check=True)
    return p.stdout


@pytest.fixture
def sheets(tmp_path):
    """Three small genomes (one of three records) and two primer sets (tab-separated and FASTA)."""
    genomes = tmp_path / "genomes"
    genomes.mkdir()
    shutil.copy(os.path.join(DATA, "lambda_virus.fasta"), genomes / "lambda.fa")
    shutil.copy(os.path.join(DATA, "three_records.fasta"), genomes / "three.fa")
    ecolac = json.loads(cli("target", os.path.join(DATA, "ECOLAC.gcg"), "--json"))
    (genomes / "ecolac.fa").write_text(f">ECOLAC lac operon\n{ecolac['sequence']}\n")
    lines = open(os.path.join(DATA, "primers.tsv")).read().splitlines(keepends=True)
    (tmp_path / "setA.tsv").write_text("".join(lines[:34]))
    (tmp_path / "setB.fasta").write_text("".join(f">{l.split()[0]}\n{l.split()[1]}\n" for l in lines[34:]))
    (tmp_path / "genomes.tsv").write_text(
        "name\tpath\nlambda\tgenomes/lambda.fa\nthree\tgenomes/three.fa\necolac\tgenomes/ecolac.fa\n")
    (tmp_path / "sets.tsv").write_text("name\tpath\nsetA\tsetA.tsv\nsetB\tsetB.fasta\n")
    return tmp_path


def snakemake(folder, *config):
    return subprocess.run(["snakemake", "-s", SNAKEFILE, "--cores", "2", "--quiet", "--config",
                           "genomes=genomes.tsv", "primer_sets=sets.tsv", "outdir=out", *config],
                          cwd=folder, capture_output=True, text=True)


def test_snakemake_answers_equal_direct_runs_and_summary_counts_them(sheets):
    p = snakemake(sheets, "shard_size=12")  # setA: 3 shards, setB: 3
    assert p.returncode == 0, p.stderr
    for genome, gpath in [("lambda", "lambda.fa"), ("three", "three.fa"), ("ecolac", "ecolac.fa")]:
        for name, spath in [("setA", "setA.tsv"), ("setB", "setB.fasta")]:
            want = cli("pcr", "--target", sheets / "genomes" / gpath, "--primers", sheets / spath,
                       "--all-records", "--json")
            assert (sheets / "out" / genome / f"{name}.json").read_bytes() == want, (genome, name)
            bed = cli("pcr", "--target", sheets / "genomes" / gpath, "--primers", sheets / spath,
                      "--all-records", "--format", "bed")
            assert (sheets / "out" / genome / f"{name}.bed").read_bytes() == bed, (genome, name)
    rows = list(csv.DictReader(open(sheets / "out" / "summary.tsv"), delimiter="\t"))
    assert len(rows) == (17 + 13) * 3  # pairs (two by two, the odd last one alone) x genomes
    for row in rows:
        answer = json.load(open(sheets / "out" / row["genome"] / f"{row['set']}.json"))
        pair = {row["forward"], row["reverse"]} - {""}
        products = sum({a["forward"], a["reverse"]} == pair for a in answer["amplicons"])
        assert int(row["products"]) == products
        assert row["status"] == ("fail" if products == 0 else
                                 "ok" if products == 1 and row["other_products"] == "0" else "off-target")
    assert {r["status"] for r in rows} >= {"fail", "ok"}


def test_snakemake_refuses_a_missing_genome_before_any_job(sheets):
    (sheets / "genomes.tsv").write_text("name\tpath\nlambda\tgenomes/lambda.fa\ngone\tgenomes/gone.fa\n")
    p = snakemake(sheets)
    assert p.returncode != 0
    assert "genomes/gone.fa" in p.stdout + p.stderr
    assert not (sheets / "out").exists()


def test_snakemake_failing_shard_leaves_no_merged_answer(sheets):
    lines = (sheets / "setA.tsv").read_text().splitlines(keepends=True)
    lines[20] = "Bad1\tACGTXXACGT\n"  # the second shard of 12 fails
    (sheets / "setA.tsv").write_text("".join(lines))
    p = snakemake(sheets, "shard_size=12")
    assert p.returncode != 0
    assert not list((sheets / "out").glob("*/setA.json")) and not list((sheets / "out").glob("*/setA.bed"))
    assert not (sheets / "out" / "summary.tsv").exists()


def cwltool(*args, cwd):
    return subprocess.run(["cwltool", "--quiet", "--no-container", "--preserve-environment", "PATH", *args],
                          cwd=cwd, capture_output=True, text=True)


@pytest.mark.parametrize("tool", ["pcr.cwl", "design.cwl", "dimers.cwl", "check_primers.cwl"])
def test_cwl_descriptions_are_valid(tool):
    p = subprocess.run(["cwltool", "--validate", os.path.join(CWL, tool)], capture_output=True, text=True)
    assert p.returncode == 0, p.stderr


def test_cwl_tools_and_workflow_answer_as_kelvora_cli(tmp_path):
    target, primers = os.path.join(DATA, "three_records.fasta"), os.path.join(DATA, "primers.tsv")
    out = tmp_path / "out"
    p = cwltool("--outdir", out, os.path.join(CWL, "pcr.cwl"), "--target", target, "--primers", primers,
                "--limit", "3000", "--max_matches", "0", "--all_records", cwd=tmp_path)
    assert p.returncode == 0, p.stderr
    result = json.loads(p.stdout)["result"]["path"]
    assert open(result, "rb").read() == cli("pcr", "--target", target, "--primers", primers, "--limit", "3000",
                                            "--max-matches", "0", "--all-records", "--json")
    ecolac = os.path.join(DATA, "ECOLAC.gcg")
    p = cwltool("--outdir", tmp_path / "design", os.path.join(CWL, "design.cwl"), "--target", ecolac,
                "--amp_min", "100", "--amp_max", "1000", cwd=tmp_path)
    assert p.returncode == 0, p.stderr
    assert open(json.loads(p.stdout)["result"]["path"], "rb").read() == cli(
        "design", "--target", ecolac, "--amp-min", "100", "--amp-max", "1000", "--json")
    dimer_primers = os.path.join(DATA, "dimer_primers.tsv")
    p = cwltool("--outdir", tmp_path / "flow", os.path.join(CWL, "check_primers.cwl"), "--target", ecolac,
                "--primers", dimer_primers, cwd=tmp_path)
    assert p.returncode == 0, p.stderr
    outputs = json.loads(p.stdout)
    assert open(outputs["dimer_matrix"]["path"], "rb").read() == cli("dimers", "--primers", dimer_primers,
                                                                     "--matrix", "--json")
    assert open(outputs["pcr_result"]["path"], "rb").read() == cli("pcr", "--target", ecolac, "--primers",
                                                                   dimer_primers, "--json")
