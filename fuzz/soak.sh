#!/usr/bin/env bash
# Keeps fuzzing until every target has had MINUTES of CPU time in
# fuzz/ledger.tsv (default 60): each turn picks the target with the least CPU
# time so far that no other soak is running, and runs it for one chunk of
# CHUNK seconds (default 1200) through fuzz/run.sh. Start one soak per core;
# they share the ledger and never run the same target at once. A soak stops
# on the first crash (the input is in build-fuzz/artifacts/).
#   fuzz/soak.sh [minutes [chunk-seconds]]
set -euo pipefail
cd "$(dirname "$0")/.."
goal=$((${1:-60} * 60))
chunk=${2:-1200}
targets=(settings track xmesh kesh result record track_document ghost medals track_package replay)
mkdir -p build-fuzz

cpu_of() {
  awk -F'\t' -v t="$1" 'NR > 1 && $2 == t { s += $4 } END { printf "%d\n", s }' fuzz/ledger.tsv 2>/dev/null || echo 0
}

while true; do
  picked=
  for t in $(for t in "${targets[@]}"; do echo "$(cpu_of "$t") $t"; done | sort -n | awk -v g="$goal" '$1 < g { print $2 }'); do
    exec 8>"build-fuzz/.soak-$t.lock"
    if flock -n 8; then picked=$t; break; fi
    exec 8>&-
  done
  if [[ -z $picked ]]; then
    echo "soak: every target has ${goal}s of CPU time, or the rest are taken"
    exit 0
  fi
  echo "soak: $picked has $(cpu_of "$picked")s of CPU time; another ${chunk}s"
  fuzz/run.sh "$chunk" "$picked"
  exec 8>&-
done
