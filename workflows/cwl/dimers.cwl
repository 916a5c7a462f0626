#!/usr/bin/env cwl-runner
cwlVersion: v1.2
class: CommandLineTool
label: Kelvora primer dimer check
doc: |
  The 3'-end dimer check of every ordered pair of primers:
  `kelvora-cli dimers --primers PRIMERS --json` (with matrix, the best score of each pair).
  kelvora-cli is taken from the PATH (no container is named).
baseCommand: [kelvora-cli, dimers]
arguments: [--json]
inputs:
  primers:
    type: File
    doc: Primers, tab-separated (ID, sequence) or FASTA
    inputBinding: {prefix: --primers}
  matrix:
    type: boolean?
    doc: The best score of every ordered pair instead of the report
    inputBinding: {prefix: --matrix}
stdout: dimers.json
outputs:
  result:
    type: stdout
    doc: The JSON answer (report, or ids and scores)
