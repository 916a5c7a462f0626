#!/usr/bin/env bash
# Installs the Debian packages Kelvora needs to build and test (run as root).
set -euo pipefail
packages=(cmake g++ ninja-build clang-format qt6-base-dev qt6-svg-dev nlohmann-json3-dev libcli11-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          python3-pytest pybind11-dev python3-pybind11 python3-dev python3-setuptools python3-wheel python3-pip
          snakemake cwltool "$@")
# Order sheets (.xlsx) and the field's tools that check the exported files.
packages+=(pkg-config libxlsxwriter-dev bedtools genometools python3-biopython python3-openpyxl)
# Reference of the Tm and free-energy comparisons in bench/ (oligotm, ntthal).
packages+=(primer3)
# Compressed and indexed targets (gzip, bgzip, .fai/.gzi; tabix ships bgzip for the tests).
packages+=(libhts-dev zlib1g-dev tabix)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
