"""kelvora-cli in pipelines: --version, input from pipes and standard input,
answers that repeat byte for byte, and merge of sharded pcr runs."""

import json
import os
import subprocess

import pytest

CLI = os.environ["KELVORA_CLI"]
DATA = os.environ["KELVORA_TEST_DATA"]
SAMPLES = os.environ["KELVORA_SAMPLES"]
PRIMERS = os.path.join(DATA, "primers.tsv")


def cli(*args, stdin=None, check=True):
    p = subprocess.run([CLI, *map(str, args)], input=stdin, capture_output=True)
    if check and p.returncode != 0:
        raise AssertionError(f"kelvora-cli {args} failed: {p.stderr.decode()}")
    return p


def test_version_is_one_line():
    out = cli("--version").stdout.decode()
    assert out.count("\n") == 1 and out.startswith("kelvora-cli ") and out.split()[1][0].isdigit()


def test_primers_and_targets_from_pipes_and_stdin_equal_the_files():
    target = os.path.join(DATA, "ECOLAC.gcg")
    want = cli("pcr", "--target", target, "--primers", PRIMERS, "--json").stdout
    primers = open(PRIMERS, "rb").read()
    assert cli("pcr", "--target", target, "--primers", "-", "--json", stdin=primers).stdout == want
    assert cli("pcr", "--target", "-", "--primers", PRIMERS, "--json", stdin=open(target, "rb").read()).stdout == want
    # A process substitution is a pipe (/dev/fd/N).
    piped = subprocess.run(["bash", "-c", f'"$0" pcr --target <(cat "$1") --primers <(cat "$2") --json',
                            CLI, target, PRIMERS], capture_output=True)
    assert piped.returncode == 0, piped.stderr
    assert piped.stdout == want
    # Every record of a piped multi-record target, and records chosen by name.
    three = os.path.join(DATA, "three_records.fasta")
    for extra in (["--all-records"], ["--record", "2"], ["--records"]):
        cmd = ["target", three] if extra == ["--records"] else ["pcr", "--target", three, "--primers", PRIMERS]
        direct = cli(*cmd, *extra, "--json").stdout
        cmd_pipe = ["target", "-"] if extra == ["--records"] else ["pcr", "--target", "-", "--primers", PRIMERS]
        assert cli(*cmd_pipe, *extra, "--json", stdin=open(three, "rb").read()).stdout == direct


@pytest.mark.parametrize("args, message", [
    (["pcr", "--target", os.path.join(DATA, "ECOLAC.gcg"), "--primers", "/dev/zero"], "not a regular file"),
    (["pcr", "--target", "/dev/zero", "--primers", PRIMERS], "not a regular file"),
    (["pcr", "--target", "-", "--primers", "-"], "Only one of --target and --primers"),
    (["pcr", "--target", "-", "--primers", PRIMERS, "--record", "nope"], "has no record named or numbered \"nope\""),
])
def test_refused_inputs_name_the_input_and_write_nothing(args, message):
    p = cli(*args, "--json", stdin=open(os.path.join(DATA, "three_records.fasta"), "rb").read(), check=False)
    assert p.returncode == 2 and p.stdout == b""
    assert message in p.stderr.decode()
    assert "/tmp" not in p.stderr.decode()  # the temporary copy of a piped target is never named


def test_answers_repeat_byte_for_byte_and_name_no_absolute_path():
    target = os.path.abspath(os.path.join(DATA, "three_records.fasta"))
    runs = [cli("pcr", "--target", target, "--primers", PRIMERS, "--all-records", "--json").stdout for _ in range(2)]
    assert runs[0] == runs[1]
    assert DATA.encode() not in runs[0] and b"/tmp" not in runs[0]
    text = [cli("target", os.path.join(DATA, "HSA1280_raw.txt"), "--json").stdout for _ in range(2)]
    assert text[0] == text[1] and DATA.encode() not in text[0]


def shard_files(tmp_path, lines, sizes):
    paths, at = [], 0
    for k, size in enumerate(sizes):
        path = tmp_path / f"shard{k}.tsv"
        path.write_text("".join(lines[at:at + size]))
        paths.append(path)
        at += size
    assert at == len(lines)
    return paths


# Cases: target, pcr options, shard sizes of the 60 primers. The default match
# cap (100) stops the whole run part-way through; the merge must stop where it does.
MERGE_CASES = [
    ("ECOLAC.gcg", ["--max-matches", "0"], [20, 20, 20]),
    ("ECOLAC.gcg", [], [25, 5, 30]),
    ("ECOLAC.gcg", ["--limit", "800", "--max-matches", "0"], [1, 58, 1]),
    ("three_records.fasta", ["--all-records", "--max-matches", "0"], [30, 30]),
    ("three_records.fasta", ["--all-records", "--max-matches", "40"], [10, 10, 40]),
    ("lambda_virus.fasta", ["--max-matches", "0", "--preset", "Classic"], [7, 53]),
]


@pytest.mark.parametrize("target, options, sizes", MERGE_CASES)
def test_merged_shards_equal_the_whole_run(tmp_path, target, options, sizes):
    target = os.path.join(DATA, target)
    lines = open(PRIMERS).read().splitlines(keepends=True)
    whole = cli("pcr", "--target", target, "--primers", PRIMERS, *options, "--json").stdout
    shards = shard_files(tmp_path, lines, sizes)
    answers = []
    for k, shard in enumerate(shards):
        answer = tmp_path / f"answer{k}.json"
        answer.write_bytes(cli("pcr", "--target", target, "--primers", shard, "--set-size", len(lines),
                               *options, "--json").stdout)
        answers.append(answer)
    # Shards may be given in any order (a shell glob sorts shard10 before shard2).
    for order in (answers, answers[::-1]):
        merged = cli("merge", *order, "--target", target, "--primers", PRIMERS, *options, "--json").stdout
        assert merged == whole
    # JSON Lines shards, here concatenated into one file.
    lines_answer = tmp_path / "all.jsonl"
    lines_answer.write_bytes(b"".join(
        cli("pcr", "--target", target, "--primers", shard, "--set-size", len(lines), *options, "--format",
            "jsonl").stdout for shard in shards))
    assert cli("merge", lines_answer, "--target", target, "--primers", PRIMERS, *options, "--json").stdout == whole
    text = cli("merge", *answers, "--target", target, "--primers", PRIMERS, *options).stdout
    assert text == cli("pcr", "--target", target, "--primers", PRIMERS, *options).stdout
    # Every other form of the answer, written by the merge as pcr writes it.
    for form in ("bed", "bed12", "gff3", "fasta", "tsv", "jsonl", "genbank"):
        merged = cli("merge", *answers, "--target", target, "--primers", PRIMERS, *options, "--format", form).stdout
        assert merged == cli("pcr", "--target", target, "--primers", PRIMERS, *options, "--format", form).stdout, form


def test_shards_that_cannot_be_merged_exactly_are_refused(tmp_path):
    target = os.path.join(DATA, "ECOLAC.gcg")
    lines = open(PRIMERS).read().splitlines(keepends=True)
    a, b = shard_files(tmp_path, lines, [30, 30])
    def answer(name, primers, *options):
        path = tmp_path / name
        path.write_bytes(cli("pcr", "--target", target, "--primers", primers, *options, "--json").stdout)
        return path
    ja, jb = answer("a.json", a, "--max-matches", "0"), answer("b.json", b, "--max-matches", "0")
    capped = answer("capped.json", a, "--max-matches", "3")
    other = tmp_path / "other.tsv"
    other.write_text("X1\tACGTACGTACGTACGTAC\n")
    not_json = tmp_path / "text.json"
    not_json.write_bytes(cli("pcr", "--target", target, "--primers", a).stdout)
    for shards, options, message in [
        ([ja, ja], ["--max-matches", "0"], "the shards overlap"),
        ([capped, jb], ["--max-matches", "0"], "stopped by the match cap"),
        ([ja, jb], ["--max-matches", "0", "--all-records"], "has no text \"record\""),
        ([not_json], ["--max-matches", "0"], "neither pcr --json nor JSON Lines"),
    ]:
        p = cli("merge", *shards, "--target", target, "--primers", PRIMERS, *options, "--json", check=False)
        assert p.returncode == 2 and p.stdout == b"", shards
        assert message in p.stderr.decode(), p.stderr.decode()
    p = cli("merge", ja, "--target", target, "--primers", other, "--json", check=False)
    assert p.returncode == 2 and "that is not in" in p.stderr.decode()
