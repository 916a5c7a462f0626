"""Compiled part of kelvora: kelvora-cli's subcommands run in-process."""

from typing import Any, Sequence

def run(args: Sequence[str]) -> Any:
    """Runs ``kelvora-cli ARGS... --json`` in-process and returns its JSON answer as Python objects."""

def tm_many(sequences: Sequence[str], degenerate: bool = False, deg_limit: int = 256, threads: int = 1) -> list[float]:
    """Tm of every sequence (as ``kelvora-cli tm SEQ``), as a list of floats."""

def threaded_subcommands() -> list[str]:
    """The subcommands that take ``--threads``."""

def version() -> str:
    """The line ``kelvora-cli --version`` prints."""
