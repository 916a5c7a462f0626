"""The free energy pools reports for a primer couple is the heterodimer free
energy `kelvora-cli thermo A B` gives for that couple, under the same
conditions (the standard ones unless named)."""

import json
import os
import subprocess

import pytest

CLI = os.environ["KELVORA_CLI"]
DATA = os.environ["KELVORA_TEST_DATA"]
HERE = os.path.dirname(os.path.abspath(__file__))
DIMER_PAIRS = os.path.join(HERE, "..", "golden", "pools_dimer_conflict_text", "pairs.tsv")
REPAIR = os.path.join(HERE, "..", "golden", "pools_repair_json")


def run_json(*args):
    p = subprocess.run([CLI, *args, "--json"], capture_output=True, check=True)
    return json.loads(p.stdout)


def sequences(pairs_tsv):
    seqs = {}
    for line in open(pairs_tsv):
        name, forward, reverse = line.split()[:3]
        seqs[name + "_LEFT"], seqs[name + "_RIGHT"] = forward, reverse
    return seqs


@pytest.mark.parametrize("pairs, extra, conditions", [
    (DIMER_PAIRS, ["--pools", "1"], []),
    (DIMER_PAIRS, ["--pools", "1"], ["--conditions", "Standard Taq buffer"]),
    (os.path.join(REPAIR, "pairs.tsv"),
     ["--target", os.path.join(DATA, "lambda_virus.fasta"), "--repair", os.path.join(REPAIR, "former.tsv")], []),
])
def test_reported_couples_carry_the_thermo_heterodimer_energy(pairs, extra, conditions):
    seqs = sequences(pairs)
    answer = run_json("pools", "--pairs", pairs, *extra, *conditions)
    couples = [p["worst"] for p in answer["pools"] if p["worst"]]
    couples += [c for c in answer["conflicts"] if c["primer1"]]
    assert couples, "the case reports no primer couple"
    for c in couples:
        want = run_json("thermo", seqs[c["primer1"]], seqs[c["primer2"]], *conditions)["heterodimer"]["dg"]
        assert c["dg"] == want, c
    # Products that only overlap name no couple and no energy.
    for c in answer["conflicts"]:
        if not c["primer1"]:
            assert c["dg"] is None and c["reason"].startswith("overlapping products")
