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
from typing import Any, Iterable, Sequence, Tuple, Union

from . import _kelvora

__all__ = [
    "tm", "quality", "dimer", "dimers", "dimer_matrix", "score", "duplicates", "target", "records",
    "pcr", "merge", "design", "dcaps", "enzymes", "site", "motif", "run", "version",
]

PathLike = Union[str, "os.PathLike[str]"]
Target = Union[PathLike, Tuple[str, str], Sequence[Tuple[str, str]]]
Primers = Union[PathLike, Sequence[Tuple[str, str]], Sequence[str]]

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


def pcr(target: Target, primers: Primers, *, limit: int | None = None, max_matches: int | None = None,
        record: str | int | None = None, all_records: bool = False, threads: int | None = None,
        **options: Any) -> dict:
    """Virtual PCR: ``{"matches": [...], "amplicons": [...], "warning": text}``.

    ``limit`` is the amplicon size limit, ``max_matches`` the match cap
    (default 100, 0 = none), ``record`` / ``all_records`` choose the records of
    a multi-record target. Ctrl+C stops the run (``KeyboardInterrupt``).
    """
    with _Inputs() as inputs:
        return run("pcr", "--target", inputs.target(target), "--primers", inputs.primers(primers),
                   *_options(dict(limit=limit, max_matches=max_matches, record=record,
                                  all_records=all_records, **_with_threads("pcr", threads), **options)))


def merge(shards: Sequence[PathLike], *, target: Target, primers: Primers, **options: Any) -> dict:
    """Joins answers of ``pcr`` on shards of a primer file into the answer of the whole file."""
    with _Inputs() as inputs:
        return run("merge", *[os.fspath(s) for s in shards], "--target", inputs.target(target),
                   "--primers", inputs.primers(primers), *_options(options))


def design(target: Target, *, threads: int | None = None, **options: Any) -> dict:
    """Primer pairs designed on a target (``lmin``, ``lmax``, ``amp_min``, ``amp_max``, ``check_products`` ...)."""
    with _Inputs() as inputs:
        return run("design", "--target", inputs.target(target),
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
