#!/usr/bin/env cwl-runner
cwlVersion: v1.2
class: Workflow
label: Check a primer set
doc: |
  The dimer matrix of a primer set and its virtual PCR on a target.
inputs:
  target: File
  primers: File
  limit: int?
  max_matches: int?
  all_records: boolean?
steps:
  dimers:
    run: dimers.cwl
    in:
      primers: primers
      matrix: {default: true}
    out: [result]
  pcr:
    run: pcr.cwl
    in:
      target: target
      primers: primers
      limit: limit
      max_matches: max_matches
      all_records: all_records
    out: [result]
outputs:
  dimer_matrix:
    type: File
    outputSource: dimers/result
  pcr_result:
    type: File
    outputSource: pcr/result
