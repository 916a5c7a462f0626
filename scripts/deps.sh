#!/usr/bin/env bash
# Installs the Debian packages Kelvora needs to build and test (run as root).
set -euo pipefail
packages=(cmake g++ ninja-build clang-format qt6-base-dev qt6-svg-dev nlohmann-json3-dev libcli11-dev
          libgtest-dev libgmock-dev libbenchmark-dev pkg-config libhts-dev zlib1g-dev tabix "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
