#!/usr/bin/env cwl-runner
cwlVersion: v1.2
class: CommandLineTool
label: Kelvora virtual PCR
doc: |
  Primer matches on a target and the amplicons they form:
  `kelvora-cli pcr --target TARGET --primers PRIMERS --json`.
  kelvora-cli is taken from the PATH (no container is named).
baseCommand: [kelvora-cli, pcr]
arguments: [--json]
inputs:
  target:
    type: File
    doc: Target sequence file (GenBank, EMBL, GCG, FASTA, plain text)
    inputBinding: {prefix: --target}
  primers:
    type: File
    doc: Primers as a primer list (.kpl), tab-separated (ID, sequence) or FASTA
    inputBinding: {prefix: --primers}
  limit:
    type: int?
    doc: Largest distance between paired match starts (below 1 or absent - no limit)
    inputBinding: {prefix: --limit}
  max_matches:
    type: int?
    doc: Cap on queued matches (default 100, 0 - no cap)
    inputBinding: {prefix: --max-matches}
  all_records:
    type: boolean?
    doc: Run on every record of the target file
    inputBinding: {prefix: --all-records}
stdout: pcr.json
outputs:
  result:
    type: stdout
    doc: The JSON answer (matches, amplicons, warning)
