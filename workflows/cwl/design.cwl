#!/usr/bin/env cwl-runner
cwlVersion: v1.2
class: CommandLineTool
label: Kelvora primer pair design
doc: |
  Primer pairs designed on a target: `kelvora-cli design --target TARGET --json`.
  kelvora-cli is taken from the PATH (no container is named).
baseCommand: [kelvora-cli, design]
arguments: [--json]
inputs:
  target:
    type: File
    inputBinding: {prefix: --target}
  amp_min:
    type: int?
    doc: Smallest amplicon
    inputBinding: {prefix: --amp-min}
  amp_max:
    type: int?
    doc: Largest amplicon
    inputBinding: {prefix: --amp-max}
  lmin:
    type: int?
    doc: Shortest primer (17-25)
    inputBinding: {prefix: --lmin}
  lmax:
    type: int?
    doc: Longest primer (17-30)
    inputBinding: {prefix: --lmax}
  pairs:
    type: int?
    doc: Number of pairs kept (1-999)
    inputBinding: {prefix: --pairs}
  check_products:
    type: boolean?
    doc: Count the amplicons each pair gives on the whole target
    inputBinding: {prefix: --check-products}
stdout: design.json
outputs:
  result:
    type: stdout
    doc: The JSON answer (pairs, info)
