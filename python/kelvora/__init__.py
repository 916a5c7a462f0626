"""Kelvora's engine in Python: primer analysis, virtual PCR and design.

Every function runs the kelvora-cli subcommand of the same name in-process
and returns the object that ``kelvora-cli SUBCOMMAND ... --json`` prints, as
Python dicts, lists, numbers and texts. Keyword arguments are named like the
command-line options (``max_matches=0`` is ``--max-matches 0``; ``True`` gives
a flag, ``None`` leaves an option out); any further option of the subcommand
or a common option (``preset="Classic"``, ``gc_min=45``) may be given the same
way.

Inputs may be files (a path as ``str`` or ``os.PathLike``) or values in
memory: a target as a sequence text, a ``(name, sequence)`` tuple or a list
of them (records); primers as a list of ``(id, sequence)`` tuples or of
sequences.

Bad input raises ``ValueError`` with kelvora-cli's sentence, an unreadable
file ``OSError``; Ctrl+C (``KeyboardInterrupt``) stops a long ``pcr``. Long
calls release the GIL.
"""

from __future__ import annotations

import os
import tempfile
from typing import Any, Iterable, Mapping, Sequence, Tuple, Union

from . import _kelvora

__all__ = [
    "tm", "quality", "dimer", "dimers", "dimer_matrix", "score", "duplicates", "target", "records",
    "pcr", "merge", "design", "dcaps", "enzymes", "site", "motif", "thermo", "pools", "order", "index",
    "run", "version",
]

PathLike = Union[str, "os.PathLike[str]"]
Target = Union[PathLike, Tuple[str, str], Sequence[Tuple[str, str]]]
Primers = Union[PathLike, Sequence[Tuple[str, str]], Sequence[str]]
Pairs = Union[PathLike, Sequence[Tuple[str, str, str]]]

_IUPAC = set("ACGTURYSWKMBDHVNIacgturyswkmbdhvni")


def version() -> str:
    """The line ``kelvora-cli --version`` prints, e.g. ``"kelvora-cli 2.1.1"``."""
    return _kelvora.version()


def run(*args: str) -> Any:
    """Runs ``kelvora-cli ARGS... --json`` in-process and returns its answer."""
    return _kelvora.run([str(a) for a in args])


class _Inputs:
    """Temporary files for the in-memory inputs of one call."""

    def __init__(self) -> None:
        self._folder: tempfile.TemporaryDirectory | None = None

    def __enter__(self) -> "_Inputs":
        return self

    def __exit__(self, *exc: object) -> None:
        if self._folder is not None:
            self._folder.cleanup()

    def _write(self, name: str, text: str) -> str:
        if self._folder is None:
            self._folder = tempfile.TemporaryDirectory(prefix="kelvora-")
        path = os.path.join(self._folder.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def raw(self, name: str, text: str) -> str:
        return self._write(name, text)

    def target(self, value: Target) -> str:
        if isinstance(value, os.PathLike):
            return os.fspath(value)
        if isinstance(value, str):
            if os.path.exists(value) or not _looks_like_sequence(value):
                return value
            return self._write("sequence.fasta", ">sequence\n" + value + "\n")
        if isinstance(value, tuple) and len(value) == 2 and all(isinstance(v, str) for v in value):
            value = [value]
        records = list(value)
        if not records or not all(isinstance(r, tuple) and len(r) == 2 for r in records):
            raise TypeError("A target is a path, a sequence text, a (name, sequence) tuple or a list of them.")
        return self._write("target.fasta", "".join(f">{n}\n{s}\n" for n, s in records))

    def primers(self, value: Primers) -> str:
        if isinstance(value, (str, os.PathLike)):
            return os.fspath(value)
        rows = []
        for k, p in enumerate(value, 1):
            if isinstance(p, str):
                p = (f"P{k}", p)
            if not (isinstance(p, tuple) and len(p) == 2 and all(isinstance(v, str) for v in p)):
                raise TypeError("Primers are a path or a list of (id, sequence) tuples or of sequences.")
            if any(c in "\t\r\n" for c in p[0] + p[1]):
                raise ValueError(f"The primer {p[0]!r} holds a tab or a line end.")
            rows.append(f"{p[0]}\t{p[1]}\n")
        return self._write("primers.tsv", "".join(rows))

    def pairs(self, value: Pairs) -> str:
        if isinstance(value, (str, os.PathLike)):
            return os.fspath(value)
        rows = []
        for p in value:
            if not (isinstance(p, tuple) and len(p) == 3 and all(isinstance(v, str) for v in p)):
                raise TypeError("Pairs are a path or a list of (name, forward, reverse) tuples.")
            if any(c in "\t\r\n" for c in "".join(p)):
                raise ValueError(f"The pair {p[0]!r} holds a tab or a line end.")
            rows.append("\t".join(p) + "\n")
        return self._write("pairs.tsv", "".join(rows))

    def former_pools(self, value: Union[PathLike, Mapping[str, int]]) -> str:
        if isinstance(value, (str, os.PathLike)):
            return os.fspath(value)
        if not isinstance(value, Mapping):
            raise TypeError("repair is a path or a mapping of pair names to their former pool (from 1).")
        rows = ["pair\tpool\n"]
        for name, pool in value.items():
            if not isinstance(name, str) or isinstance(pool, bool) or not isinstance(pool, int):
                raise TypeError("repair maps pair names (str) to pool numbers (int).")
            if any(c in "\t\r\n" for c in name):
                raise ValueError(f"The pair name {name!r} holds a tab or a line end.")
            rows.append(f"{name}\t{pool}\n")
        return self._write("former_pools.tsv", "".join(rows))


def _looks_like_sequence(text: str) -> bool:
    letters = [c for c in text if not c.isspace()]
    return bool(letters) and all(c in _IUPAC for c in letters)


def _options(options: dict) -> list:
    args = []
    for key, value in options.items():
        if value is None or value is False:
            continue
        flag = "--" + key.replace("_", "-")
        if value is True:
            args.append(flag)
        elif isinstance(value, (list, tuple)):
            for v in value:
                args += [flag, str(v)]
        else:
            args += [flag, os.fspath(value) if isinstance(value, os.PathLike) else str(value)]
    return args


def _threads(threads: int | None) -> int:
    return max(1, threads if threads is not None else min(os.cpu_count() or 1, 2))


def tm(sequence: Union[str, Iterable[str], None] = None, *, file: PathLike | None = None,
       degenerate: bool = False, threads: int | None = None, **options: Any) -> Any:
    """Nearest-neighbour melting temperature (degrees C, not rounded).

    ``tm("ACGT...")`` gives the number of ``kelvora-cli tm SEQ --json``
    (its ``"tm"``); ``tm(list_of_sequences)`` a list of them, computed on
    ``threads`` threads; ``tm(file=PATH)`` the ``{"results": [...]}`` object of
    ``tm --file PATH``. Other options (``deg_limit``) as in kelvora-cli.
    """
    if file is not None:
        return run("tm", "--file", os.fspath(file), *_options(dict(degenerate=degenerate, **options)))
    if isinstance(sequence, str):
        return run("tm", sequence, *_options(dict(degenerate=degenerate, **options)))["tm"]
    if sequence is None:
        raise ValueError("Give a sequence, a list of sequences or file=.")
    if isinstance(sequence, (bytes, bytearray)):
        raise TypeError("A sequence is a text (str), not bytes.")
    unknown = set(options) - {"deg_limit"}
    if unknown:
        raise TypeError(f"tm() of a list takes no option {sorted(unknown)}")
    return _kelvora.tm_many(list(sequence), degenerate, int(options.get("deg_limit", 256)), _threads(threads))


def quality(sequence: str | None = None, *, file: PathLike | None = None, **options: Any) -> dict:
    """Quality report of a primer (``quality SEQ``) or of each line of a file (``quality --file``)."""
    if file is not None:
        return run("quality", "--file", os.fspath(file), *_options(options))
    return run("quality", _text(sequence, "sequence"), *_options(options))


def dimer(primer1: str, primer2: str, *, name1: str | None = None, name2: str | None = None,
          **options: Any) -> dict:
    """3'-end dimer search of primer2 against primer1: ``{"report", "score"}``."""
    return run("dimer", _text(primer1, "primer1"), _text(primer2, "primer2"),
               *_options(dict(name1=name1, name2=name2, **options)))


def dimers(primers: Primers, **options: Any) -> dict:
    """Dimer check of every ordered pair of primers: ``{"report"}``."""
    with _Inputs() as inputs:
        return run("dimers", "--primers", inputs.primers(primers), *_options(options))


def dimer_matrix(primers: Primers, **options: Any) -> dict:
    """Best dimer score of every ordered pair (``dimers --matrix``): ``{"ids", "scores"}``."""
    with _Inputs() as inputs:
        return run("dimers", "--primers", inputs.primers(primers), "--matrix", *_options(options))


def score(primer: str, window: str, **options: Any) -> dict:
    """Site score of a primer against a window of the same length (``window_length``, ``cutoff``)."""
    return run("score", _text(primer, "primer"), _text(window, "window"), *_options(options))


def duplicates(primers: Primers, **options: Any) -> dict:
    """Primers whose sequences are equal or reverse complements: ``{"groups"}``."""
    with _Inputs() as inputs:
        return run("duplicates", "--primers", inputs.primers(primers), *_options(options))


def target(file: Target, *, record: str | int | None = None, **options: Any) -> dict:
    """A target loaded and cleaned as the desktop program loads it: ``{"name", "format", "length", "sequence"}``."""
    with _Inputs() as inputs:
        return run("target", inputs.target(file), *_options(dict(record=record, **options)))


def records(file: Target, **options: Any) -> dict:
    """The records of a target file (``target FILE --records``): ``{"records": [...]}``."""
    with _Inputs() as inputs:
        return run("target", inputs.target(file), "--records", *_options(options))


def pcr(target: Target | None, primers: Primers, *, limit: int | None = None, max_matches: int | None = None,
        record: str | int | None = None, all_records: bool = False, threads: int | None = None,
        **options: Any) -> dict:
    """Virtual PCR: ``{"matches": [...], "amplicons": [...], "warning": text}``.

    ``limit`` is the amplicon size limit, ``max_matches`` the match cap
    (default 100, 0 = none), ``record`` / ``all_records`` choose the records of
    a multi-record target. With ``index=`` (a genome index, see ``index``)
    the target may be ``None``. Ctrl+C stops the run (``KeyboardInterrupt``).
    """
    with _Inputs() as inputs:
        return run("pcr", *_target_option(inputs, target), "--primers", inputs.primers(primers),
                   *_options(dict(limit=limit, max_matches=max_matches, record=record,
                                  all_records=all_records, **_with_threads("pcr", threads), **options)))


def merge(shards: Sequence[PathLike], *, target: Target, primers: Primers, **options: Any) -> dict:
    """Joins answers of ``pcr`` on shards of a primer file into the answer of the whole file."""
    with _Inputs() as inputs:
        return run("merge", *[os.fspath(s) for s in shards], "--target", inputs.target(target),
                   "--primers", inputs.primers(primers), *_options(options))


def design(target: Target | None, *, threads: int | None = None, **options: Any) -> dict:
    """Primer pairs designed on a target (``lmin``, ``lmax``, ``amp_min``, ``amp_max``, ``check_products`` ...).

    With ``index=`` (a genome index, see ``index``) the target may be ``None``.
    """
    with _Inputs() as inputs:
        return run("design", *_target_option(inputs, target),
                   *_options(dict(**_with_threads("design", threads), **options)))


def dcaps(target: Target, *, subst: str, enzymes: PathLike | None = None, bands: bool = False,
          **options: Any) -> dict:
    """CAPS and dCAPS sites for the base marked in lower case in the target."""
    with _Inputs() as inputs:
        return run("dcaps", "--target", inputs.target(target),
                   *_options(dict(subst=subst, enzymes=enzymes, bands=bands, **options)))


def enzymes(*, enzymes: PathLike | None = None, **options: Any) -> dict:
    """The restriction enzyme catalogue (or an enzyme list file): ``{"suppliers", "enzymes"}``."""
    return run("enzymes", *_options(dict(enzymes=enzymes, **options)))


def site(site: str, sequence: str, **options: Any) -> dict:
    """0-based offset of the first occurrence of a recognition site: ``{"offset"}``."""
    return run("site", _text(site, "site"), _text(sequence, "sequence"), *_options(options))


def motif(file: Union[PathLike, str], motif: str, **options: Any) -> dict:
    """Positions of a degenerate motif in a sequence file: ``{"matches": [[start, cut], ...]}``."""
    with _Inputs() as inputs:
        if isinstance(file, str) and not os.path.exists(file) and _looks_like_sequence(file):
            file = inputs.raw("sequence.txt", file)
        return run("motif", os.fspath(file), _text(motif, "motif"), *_options(options))


def thermo(sequence: str, sequence2: str | None = None, *, temperature: float | None = None,
           conditions: str | None = None, **options: Any) -> dict:
    """Hairpin and dimers by free energy (kcal/mol), as ``thermo SEQ [SEQ2] --json``.

    Returns ``{"hairpin", "homodimer", "temperature", "conditions"}``, with
    ``"heterodimer"``, ``"hairpin2"`` and ``"homodimer2"`` when a second
    sequence is given; each structure is ``{"dg", "tm", "structure"}``.
    ``temperature`` is that of the free energies (default 37 degrees C);
    ``conditions`` names a profile ("Kelvora standard", the default, "Standard
    Taq buffer", "High-fidelity buffer", "Primer3 defaults") whose values
    ``na``, ``k``, ``tris``, ``mg``, ``dntp`` (mM), ``primer_nm``,
    ``template_nm`` (nM), ``dmso`` (%), ``formamide`` and ``salt_method`` replace.
    """
    args = ["thermo", _text(sequence, "sequence")]
    if sequence2 is not None:
        args.append(_text(sequence2, "sequence2"))
    return run(*args, *_options(dict(temperature=temperature, conditions=conditions, **options)))


def pools(pairs: Pairs | None = None, *, primers: Primers | None = None, primer_bed: PathLike | None = None,
          target: Target | None = None, pools: int | None = None, cutoff: int | None = None,
          seed: int | None = None, repair: Union[PathLike, Mapping[str, int], None] = None,
          threads: int | None = None, **options: Any) -> dict:
    """Primer pairs split into multiplex PCR pools, as ``pools ... --json``.

    The pairs are ``pairs`` (a table of name, forward, reverse, or a list of
    such tuples; forward and reverse may be IDs of ``primers``), a primer.bed
    scheme (``primer_bed``) or ``primers`` alone, taken two by two. ``target``
    places each pair's products (overlapping products conflict); ``pools`` is
    the number of pools (default: the fewest without conflict), ``cutoff`` the
    dimer score from which two pairs conflict, ``seed`` the optimiser's seed;
    ``repair`` gives the former pools (a tsv answer or a mapping of pair names
    to pools from 1) and moves as few pairs as possible. ``conditions`` and
    the other condition options choose the conditions of the free energies.

    Returns ``{"pools": [{"number", "pairs", "worst"}], "conflicts", "moved",
    "redesign", "flagged", "badness"}``; ``worst`` and each conflict name the
    primer couple with its score and heterodimer free energy ``dg``.
    """
    with _Inputs() as inputs:
        return run("pools", *_options(dict(
            pairs=None if pairs is None else inputs.pairs(pairs),
            primers=None if primers is None else inputs.primers(primers),
            primer_bed=primer_bed, target=None if target is None else inputs.target(target),
            pools=pools, cutoff=cutoff, seed=seed,
            repair=None if repair is None else inputs.former_pools(repair),
            **_with_threads("pools", threads), **options)))


def order(primers: Primers, *, sheet: str, out: PathLike, scale: str | None = None,
          purification: str | None = None, fill: str | None = None, **options: Any) -> dict:
    """Writes the oligo order sheet of the primers to ``out`` (.xlsx, .csv or .tsv).

    ``sheet`` is ``"tubes"`` (Name, Sequence, Scale, Purification) or
    ``"plate"`` (96-well plates; ``fill="column"`` or ``"row"``). Returns
    ``{"file", "oligos", "plates", "warnings"}``.
    """
    with _Inputs() as inputs:
        return run("order", "--primers", inputs.primers(primers), *_options(dict(
            sheet=sheet, out=out, scale=scale, purification=purification, fill=fill, **options)))


def index(genome: PathLike, *, out: PathLike, **options: Any) -> dict:
    """Indexes a genome file once (every record) into ``out``, for ``pcr`` and ``design`` with ``index=out``.

    The genome must be a file (the index remembers it). Returns ``{"records",
    "bases", "other_letter_runs", "lower_case_runs", "bytes"}``.
    """
    if not isinstance(genome, (str, os.PathLike)):
        raise TypeError("The genome to index is a file path.")
    return run("index", os.fspath(genome), *_options(dict(out=out, **options)))


def _target_option(inputs: _Inputs, target: Target | None) -> list:
    return [] if target is None else ["--target", inputs.target(target)]


def _text(value: Any, what: str) -> str:
    if not isinstance(value, str):
        raise TypeError(f"{what} must be a text (str), not {type(value).__name__}.")
    return value


_THREADED = None


def _with_threads(subcommand: str, threads: int | None) -> dict:
    """--threads N where the subcommand takes it."""
    global _THREADED
    if threads is None:
        return {}
    if isinstance(threads, bool) or not isinstance(threads, int) or threads < 1:
        raise ValueError(f"threads must be a whole number of at least 1, not {threads!r}.")
    if _THREADED is None:
        _THREADED = _kelvora.threaded_subcommands()
    return {"threads": threads} if subcommand in _THREADED else {}
