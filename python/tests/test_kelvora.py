"""The Python module against kelvora-cli: every function returns the object
the subcommand's --json prints on the same inputs; bad input raises the
program's sentence; a long pcr stops on Ctrl+C."""

import json
import os
import random
import signal
import subprocess
import threading
import time

import pytest

import kelvora

CLI = os.environ["KELVORA_CLI"]
DATA = os.environ["KELVORA_TEST_DATA"]
SAMPLES = os.environ["KELVORA_SAMPLES"]


def data(name):
    return os.path.join(DATA, name)


def cli_json(*args):
    p = subprocess.run([CLI, *map(str, args), "--json"], capture_output=True, check=True)
    return json.loads(p.stdout)


def cli_error(*args):
    p = subprocess.run([CLI, *map(str, args), "--json"], capture_output=True)
    assert p.returncode == 2
    return p.stderr.decode().strip()


ECOLAC, LAMBDA, THREE = data("ECOLAC.gcg"), data("lambda_virus.fasta"), data("three_records.fasta")
PRIMERS_TSV, KPL = data("primers.tsv"), os.path.join(SAMPLES, "primers.kpl")

# (python call, kelvora-cli arguments of the same question)
GOLDEN = [
    (lambda: {"tm": kelvora.tm("ACGTACGTACGTACGTACGT")}, ["tm", "ACGTACGTACGTACGTACGT"]),
    (lambda: {"tm": kelvora.tm("ACGTRYACGTNNACGT", degenerate=True)}, ["tm", "ACGTRYACGTNNACGT", "--degenerate"]),
    (lambda: kelvora.tm(file=data("tm_sequences.txt")), ["tm", "--file", data("tm_sequences.txt")]),
    (lambda: kelvora.quality("TGACCTGAAGCTTGAGCAAC"), ["quality", "TGACCTGAAGCTTGAGCAAC"]),
    (lambda: kelvora.quality("TGACCTGAAGCTTGAGCAAC", gc_min=45, tm_max=60),
     ["quality", "TGACCTGAAGCTTGAGCAAC", "--gc-min", "45", "--tm-max", "60"]),
    (lambda: kelvora.dimer("GGTTACCTTGTTACGACTT", "TCCCAAATGTAGATCGTAGCAA", name1="a"),
     ["dimer", "GGTTACCTTGTTACGACTT", "TCCCAAATGTAGATCGTAGCAA", "--name1", "a"]),
    (lambda: kelvora.dimers(data("dimer_primers.tsv")), ["dimers", "--primers", data("dimer_primers.tsv")]),
    (lambda: kelvora.dimer_matrix(data("dimer_primers.tsv")),
     ["dimers", "--primers", data("dimer_primers.tsv"), "--matrix"]),
    (lambda: kelvora.score("ACGTACGTAC", "ACGTACGTTC"), ["score", "ACGTACGTAC", "ACGTACGTTC"]),
    (lambda: kelvora.duplicates(KPL), ["duplicates", "--primers", KPL]),
    (lambda: kelvora.target(data("U87107.embl")), ["target", data("U87107.embl")]),
    (lambda: kelvora.target(THREE, record=2), ["target", THREE, "--record", "2"]),
    (lambda: kelvora.records(THREE), ["target", THREE, "--records"]),
    (lambda: kelvora.pcr(ECOLAC, KPL), ["pcr", "--target", ECOLAC, "--primers", KPL]),
    (lambda: kelvora.pcr(THREE, PRIMERS_TSV, all_records=True, max_matches=0, limit=3000, threads=1),
     ["pcr", "--target", THREE, "--primers", PRIMERS_TSV, "--all-records", "--max-matches", "0", "--limit", "3000"]),
    (lambda: kelvora.pcr(LAMBDA, PRIMERS_TSV, preset="Classic"),
     ["pcr", "--target", LAMBDA, "--primers", PRIMERS_TSV, "--preset", "Classic"]),
    (lambda: kelvora.design(ECOLAC, amp_min=100, amp_max=1000),
     ["design", "--target", ECOLAC, "--amp-min", "100", "--amp-max", "1000"]),
    (lambda: kelvora.dcaps(data("design_dcaps_lambda600.fasta"), subst="c", bands=True),
     ["dcaps", "--target", data("design_dcaps_lambda600.fasta"), "--subst", "c", "--bands"]),
    (lambda: kelvora.enzymes(), ["enzymes"]),
    (lambda: kelvora.enzymes(enzymes=data("design_small.krl")), ["enzymes", "--enzymes", data("design_small.krl")]),
    (lambda: kelvora.site("GAATTC", "AAGAATTCAA"), ["site", "GAATTC", "AAGAATTCAA"]),
    (lambda: kelvora.motif(data("gcngc.txt"), "GCNGC"), ["motif", data("gcngc.txt"), "GCNGC"]),
    (lambda: kelvora.thermo("GTAGGCGGAGAGCTATTTACTG"), ["thermo", "GTAGGCGGAGAGCTATTTACTG"]),
    (lambda: kelvora.thermo("GTAGGCGGAGAGCTATTTACTG", "GCGGTTATCTGAAAATAGCCC", conditions="Standard Taq buffer",
                            mg=2, temperature=60),
     ["thermo", "GTAGGCGGAGAGCTATTTACTG", "GCGGTTATCTGAAAATAGCCC", "--conditions", "Standard Taq buffer", "--mg", "2",
      "--temperature", "60"]),
    (lambda: kelvora.pools(data("lambda_panel60.tsv"), target=LAMBDA, pools=3, threads=1),
     ["pools", "--pairs", data("lambda_panel60.tsv"), "--target", LAMBDA, "--pools", "3"]),
    (lambda: kelvora.pools(primers=data("dimer_primers.tsv"), cutoff=20, seed=7),
     ["pools", "--primers", data("dimer_primers.tsv"), "--cutoff", "20", "--seed", "7"]),
]


@pytest.mark.parametrize("call, args", GOLDEN, ids=[" ".join(map(str, a[1][:1] + a[1][2:3])) for a in GOLDEN])
def test_functions_answer_as_the_cli_json(call, args):
    assert call() == cli_json(*args)


def test_in_memory_inputs_answer_as_files(tmp_path):
    rows = [line.split("\t")[:2] for line in open(PRIMERS_TSV).read().splitlines()]
    primers = [(i, s) for i, s in rows]
    ecolac = kelvora.target(ECOLAC)["sequence"]
    (tmp_path / "t.fa").write_text(f">sequence\n{ecolac}\n")
    want = cli_json("pcr", "--target", tmp_path / "t.fa", "--primers", PRIMERS_TSV, "--max-matches", "0")
    assert kelvora.pcr(ecolac, primers, max_matches=0) == want
    assert kelvora.pcr(("sequence", ecolac), primers, max_matches=0) == want
    records = [("one", ecolac[:3000]), ("two", ecolac[3000:])]
    (tmp_path / "two.fa").write_text("".join(f">{n}\n{s}\n" for n, s in records))
    assert kelvora.pcr(records, primers, all_records=True) == cli_json(
        "pcr", "--target", tmp_path / "two.fa", "--primers", PRIMERS_TSV, "--all-records")
    sequences = [s for _, s in rows][:12]
    (tmp_path / "p.tsv").write_text("".join(f"P{k}\t{s}\n" for k, s in enumerate(sequences, 1)))
    assert kelvora.dimer_matrix(sequences) == cli_json("dimers", "--primers", tmp_path / "p.tsv", "--matrix")
    (tmp_path / "m.txt").write_text("AAGCAGCTTGCGGC")
    assert kelvora.motif("AAGCAGCTTGCGGC", "GCNGC") == cli_json("motif", tmp_path / "m.txt", "GCNGC")


def test_tm_of_a_list_equals_the_cli_per_sequence(tmp_path):
    rng = random.Random(7)
    sequences = ["".join(rng.choice("ACGT") for _ in range(rng.randint(12, 40))) for _ in range(3000)]
    sequences += ["ACGTRYACGTNNACGT", "acgtacgtacgtacgt"]
    (tmp_path / "s.txt").write_text("\n".join(sequences) + "\n")
    want = [r["tm"] for r in cli_json("tm", "--file", tmp_path / "s.txt")["results"]]
    assert kelvora.tm(sequences) == want
    assert kelvora.tm(sequences, threads=2) == want
    assert kelvora.tm(tuple(sequences[:5])) == want[:5]
    assert kelvora.tm([]) == []


@pytest.mark.parametrize("call, args", [
    (lambda: kelvora.tm("ACGTZ"), ["tm", "ACGTZ"]),
    (lambda: kelvora.tm(""), ["tm", ""]),
    (lambda: kelvora.quality("AC GT"), ["quality", "AC GT"]),
    (lambda: kelvora.pcr(ECOLAC, PRIMERS_TSV, preset="Quick"), ["pcr", "--target", ECOLAC, "--primers", PRIMERS_TSV,
                                                                 "--preset", "Quick"]),
    (lambda: kelvora.target(THREE, record="nope"), ["target", THREE, "--record", "nope"]),
    (lambda: kelvora.pcr(ECOLAC, PRIMERS_TSV, max_matches=-1), ["pcr", "--target", ECOLAC, "--primers", PRIMERS_TSV,
                                                                "--max-matches", "-1"]),
    (lambda: kelvora.quality("ACGT", gc_min=70, gc_max=50), ["quality", "ACGT", "--gc-min", "70", "--gc-max", "50"]),
])
def test_bad_input_raises_value_error_with_the_cli_sentence(call, args):
    with pytest.raises(ValueError) as e:
        call()
    assert str(e.value) == cli_error(*args)


def test_files_and_types_raise_os_and_type_errors():
    with pytest.raises(OSError) as e:
        kelvora.pcr(data("no_such_file.fa"), PRIMERS_TSV)
    assert str(e.value) == cli_error("pcr", "--target", data("no_such_file.fa"), "--primers", PRIMERS_TSV)
    with pytest.raises(OSError):
        kelvora.dimers("/dev/zero")
    with pytest.raises(ValueError, match="index 1 \"ACXT\" holds the character 'X'"):
        kelvora.tm(["ACGT", "ACXT"])
    with pytest.raises(ValueError, match="index 0 is empty"):
        kelvora.tm([""])
    with pytest.raises(TypeError):
        kelvora.tm(["ACGT", 5])
    with pytest.raises(TypeError):
        kelvora.pcr(ECOLAC, [("a", "ACGT", "x")])
    with pytest.raises(TypeError):
        kelvora.dimer(1, "ACGT")
    with pytest.raises(ValueError):
        kelvora.pcr(ECOLAC, PRIMERS_TSV, threads=0)


def test_merge_of_shards_equals_the_whole_run(tmp_path):
    lines = open(PRIMERS_TSV).read().splitlines(keepends=True)
    shards = []
    for k, part in enumerate((lines[:25], lines[25:])):
        (tmp_path / f"s{k}.tsv").write_text("".join(part))
        (tmp_path / f"s{k}.json").write_text(json.dumps(kelvora.pcr(THREE, tmp_path / f"s{k}.tsv", all_records=True,
                                                                    max_matches=0, set_size=len(lines))))
        shards.append(tmp_path / f"s{k}.json")
    # json.dumps writes the same values in another spacing: the merge reads them alike.
    assert kelvora.merge(shards, target=THREE, primers=PRIMERS_TSV, all_records=True, max_matches=0) == kelvora.pcr(
        THREE, PRIMERS_TSV, all_records=True, max_matches=0)


def test_pools_of_pairs_in_memory_and_a_repair_mapping_answer_as_the_files():
    case = os.path.join(os.path.dirname(DATA), "golden", "pools_repair_json")
    pairs = [tuple(line.split("\t")[:3]) for line in open(os.path.join(case, "pairs.tsv")).read().splitlines()]
    former = {}
    for line in open(os.path.join(case, "former.tsv")).read().splitlines()[1:]:
        cells = line.split("\t")
        former[cells[0]] = int(cells[-1])
    want = cli_json("pools", "--pairs", os.path.join(case, "pairs.tsv"), "--target", LAMBDA, "--repair",
                    os.path.join(case, "former.tsv"))
    assert kelvora.pools(pairs, target=LAMBDA, repair=former) == want
    with pytest.raises(TypeError):
        kelvora.pools([("L1", "ACGT")])
    with pytest.raises(ValueError) as e:
        kelvora.pools(pairs, pools=len(pairs) + 1)
    assert "is larger than the number of pairs" in str(e.value)


def test_order_and_index_write_the_files_of_the_cli(tmp_path):
    for sheet, name in (("tubes", "tubes.csv"), ("plate", "plate.tsv")):
        mine, theirs = tmp_path / ("py_" + name), tmp_path / ("cli_" + name)
        answer = kelvora.order(PRIMERS_TSV, sheet=sheet, out=mine)
        want = cli_json("order", "--primers", PRIMERS_TSV, "--sheet", sheet, "--out", theirs)
        assert answer == dict(want, file=str(mine))
        assert mine.read_bytes() == theirs.read_bytes()
    genome = tmp_path / "three.fa"
    genome.write_bytes(open(THREE, "rb").read())
    assert kelvora.index(genome, out=tmp_path / "three.kix") == cli_json("index", genome, "--out",
                                                                         tmp_path / "cli.kix")
    assert (tmp_path / "three.kix").read_bytes() == (tmp_path / "cli.kix").read_bytes()
    assert kelvora.pcr(None, PRIMERS_TSV, index=tmp_path / "three.kix", max_matches=0) == kelvora.pcr(
        genome, PRIMERS_TSV, all_records=True, max_matches=0)


def test_every_subcommand_has_its_function():
    text = subprocess.run([CLI, "--help"], capture_output=True, text=True, check=True).stdout
    listed = text.split("Subcommands:", 1)[1].splitlines()
    names = [line.split()[0] for line in listed if line.startswith("  ") and line.split()]
    assert "pcr" in names
    missing = [n for n in names if n not in kelvora.__all__ or not callable(getattr(kelvora, n, None))]
    assert not missing, missing


def test_version_is_the_cli_line():
    p = subprocess.run([CLI, "--version"], capture_output=True, text=True, check=True)
    assert kelvora.version() == p.stdout.strip()


def test_keyboard_interrupt_stops_a_long_pcr():
    # A repeated unit: both primers bind every copy, so the pairing reaches
    # its bound of a million amplicons, whose values take many seconds.
    rng = random.Random(3)
    unit = "".join(rng.choice("ACGT") for _ in range(400))
    target = unit * 5000
    primers = [("F", unit[20:40]), ("R", kelvora_reverse_complement(unit[300:320]))]
    timer = threading.Timer(0.5, lambda: os.kill(os.getpid(), signal.SIGINT))
    start = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        kelvora.pcr(target, primers, max_matches=0)
    stopped = time.monotonic() - start
    timer.join()
    # Not a speed test: the run, left alone, takes far longer than this bound.
    assert stopped < 10, stopped
    assert kelvora.tm("ACGTACGTACGTACGTACGT") > 0  # the module still works


def kelvora_reverse_complement(s):
    return s[::-1].translate(str.maketrans("ACGT", "TGCA"))
