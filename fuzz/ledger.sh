#!/usr/bin/env bash
# Sums fuzz/ledger.tsv per target: runs, total time (as run, and the CPU time
# the fuzzer really got), executions, the latest coverage and kept inputs, and
# crashes found.
#   fuzz/ledger.sh
set -euo pipefail
cd "$(dirname "$0")"
printf "%-16s %5s %9s %11s %14s %9s %9s %6s %8s\n" target runs minutes "CPU minutes" executions coverage features kept crashes
awk -F'\t' 'NR > 1 {
  runs[$2]++; secs[$2] += $3; cpu[$2] += $4; execs[$2] += $5; cov[$2] = $6; ft[$2] = $7; kept[$2] = $8
  if ($9 != "ok") crashes[$2]++
} END {
  for (t in runs)
    printf "%-16s %5d %9.1f %11.1f %14d %9d %9d %6d %8d\n", t, runs[t], secs[t] / 60, cpu[t] / 60, execs[t], cov[t], ft[t], kept[t], crashes[t]
}' ledger.tsv | sort
