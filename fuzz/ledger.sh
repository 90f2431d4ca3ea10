#!/usr/bin/env bash
# Sums fuzz/ledger.tsv per target: runs, total time, executions, the latest
# coverage and kept inputs, and crashes found.
#   fuzz/ledger.sh
set -euo pipefail
cd "$(dirname "$0")"
awk -F'\t' 'NR > 1 {
  runs[$2]++; secs[$2] += $3; execs[$2] += $4; cov[$2] = $5; ft[$2] = $6; kept[$2] = $7
  if ($8 != "ok") crashes[$2]++
} END {
  printf "%-16s %5s %9s %14s %9s %9s %6s %8s\n", "target", "runs", "minutes", "executions", "coverage", "features", "kept", "crashes"
  for (t in runs)
    printf "%-16s %5d %9.1f %14d %9d %9d %6d %8d\n", t, runs[t], secs[t] / 60, execs[t], cov[t], ft[t], kept[t], crashes[t]
}' ledger.tsv | sort
