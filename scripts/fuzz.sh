#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into ./build-fuzz and runs each one
# on its corpus: the real files of tests/data and the small seeds of
# fuzz/seeds/<target>/ (new inputs found are kept in build-fuzz/corpus/).
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]      (default: 5 s, all)
# Fails when a target finds a crash, a leak or a sanitizer report; the input is
# then left in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
shift || true
all=(primer_list cli_primers target_text target_records strider primer_import preferences enzyme_list rebase motif)
targets=("${@:-${all[@]}}")

bash scripts/deps.sh clang libclang-rt-14-dev
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DKELVORA_FUZZ=ON -DKELVORA_BUILD_GUI=OFF -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzzers

# Real files each reader meets (the slow readers get only small seeds).
declare -A real=(
  [primer_list]="samples/primers.kpl"
  [cli_primers]="tests/data/primers.tsv tests/data/dimer_primers.tsv tests/data/tm_sequences.txt tests/data/design_dcaps_lambda600.fasta"
  [target_text]="tests/data/ECOLAC.gcg tests/data/NC_005816.gb tests/data/U87107.embl tests/data/HSA1280_raw.txt tests/data/design_dcaps_lambda600.fasta"
  [target_records]="tests/data/two_records.gb tests/data/U87107.embl tests/data/ECOLAC.gcg tests/data/sample-a.xdna"
  [strider]="tests/data/sample-a.xdna"
  [enzyme_list]="tests/data/design_small.krl tests/data/design_dcaps.krl"
  [motif]="tests/data/agaattca.txt"
)
declare -A max_len=([target_text]=40000 [target_records]=50000 [primer_list]=16000 [primer_import]=2000 [rebase]=4000 [motif]=2000)

mkdir -p build-fuzz/artifacts
status=0
for t in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$t
  mkdir -p "$corpus"
  for f in ${real[$t]:-} fuzz/seeds/"$t"/*; do
    [ -f "$f" ] && cp -n "$f" "$corpus/" 2>/dev/null || true
  done
  log=build-fuzz/fuzz_$t.log
  if ./build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -max_len="${max_len[$t]:-8192}" -timeout=20 \
       -rss_limit_mb=2048 -artifact_prefix=build-fuzz/artifacts/"$t"- -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || true)
    echo "fuzz_$t: $runs runs, $cov, corpus $(ls "$corpus" | wc -l) inputs"
  else
    echo "fuzz_$t FAILED (see $log):" >&2
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" >&2 || tail -20 "$log" >&2
    status=1
  fi
done
exit $status
