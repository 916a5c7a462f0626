#!/usr/bin/env bash
# Fails when an engine folder includes a Qt header or a header of a folder it
# must not depend on. Each folder's own files (not its subfolders) may include:
#   core            -> core
#   matching        -> core
#   documents       -> core, matching
#   design          -> core, matching
#   map/model       -> core, matching
#   tools/*         -> the engine (never app/, map/ui/, design/ui/)
# The Qt floors (Qt headers allowed) stack on the engine the same way:
#   ui_support, ui_support/documents -> the engine, ui_support (never app/,
#                                       map/ui/, design/ui/)
#   map/ui          -> the engine, ui_support, map/ui
#   design/ui       -> the engine, ui_support, design/ui
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [core]="core"
  [matching]="core matching"
  [documents]="core matching documents"
  [design]="core matching design"
  [map/model]="core matching map/model"
  [tools/motifsearch/lib]="core tools/motifsearch/lib"
  [tools/motifsearch]="core matching documents design map/model tools/motifsearch/lib tools/motifsearch"
  [tools/cli]="core matching documents design map/model tools/motifsearch/lib tools/cli"
  [ui_support]="core matching documents design map/model ui_support ui_support/documents"
  [ui_support/documents]="core matching documents design map/model ui_support ui_support/documents"
  [map/ui]="core matching documents design map/model ui_support ui_support/documents map/ui"
  [design/ui]="core matching documents design map/model ui_support ui_support/documents design/ui"
)
# Folders whose files may include Qt headers.
qt_folders=" ui_support ui_support/documents map/ui design/ui "
project_dirs="core matching documents design map app tools tests bench ui_support"

status=0
for folder in "${!allowed[@]}"; do
  shopt -s nullglob
  files=("$folder"/*.h "$folder"/*.hpp "$folder"/*.cpp)
  shopt -u nullglob
  for file in "${files[@]}"; do
    while IFS= read -r line; do
      [[ $line =~ include[[:space:]]*[\<\"]([^\>\"]+) ]] || continue
      header=${BASH_REMATCH[1]}
      if [[ $qt_folders != *" $folder "* ]] && [[ $header =~ ^Q[A-Za-z0-9_]*(/|$) || $header =~ ^Qt ]]; then
        echo "$file: includes the Qt header <$header>; $folder must stay Qt-free" >&2
        status=1
        continue
      fi
      top=${header%%/*}
      [[ $header == */* ]] || continue
      [[ " $project_dirs " == *" $top "* ]] || continue
      dir=${header%/*}
      ok=0
      for a in ${allowed[$folder]}; do
        [[ $dir == "$a" ]] && ok=1
      done
      if [ $ok -eq 0 ]; then
        echo "$file: includes \"$header\"; $folder may include only: ${allowed[$folder]}" >&2
        status=1
      fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
  done
done
if [ $status -eq 0 ]; then echo "Engine and GUI floor boundaries: every include is allowed."; fi
exit $status
