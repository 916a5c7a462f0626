#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kelvora with a sample target and
# primer list. Without a display it runs on a virtual one (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
extra=()
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || extra=(xvfb xauth)
bash scripts/deps.sh "${extra[@]}"
bash scripts/build.sh
args=(samples/ECOLAC.gcg samples/primers.kpl)
args=("${args[@]/#/$PWD/}")
existing=()
for a in "${args[@]}"; do [ -e "$a" ] && existing+=("$a"); done
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/app/Kelvora "${existing[@]}"
else
  exec xvfb-run -a ./build/app/Kelvora "${existing[@]}"
fi
