#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz and runs each over its
# kept corpus for SECONDS (default 5), at the lowest priority. What a run finds
# is merged back into fuzz/corpus/<target>/, minimised: the corpus is rebuilt
# by libFuzzer's merge into a fresh folder, so it keeps only inputs that add
# coverage. Exits non-zero when any target crashes (or fails its own checks);
# the crashing input is left in build-fuzz/artifacts/.
# Every run of a target adds a line to fuzz/ledger.tsv (date, target,
# seconds, CPU seconds, executions, coverage, features, kept inputs, outcome),
# so the time each target has been fuzzed adds up across runs and machines;
# fuzz/ledger.sh sums it per target. The CPU seconds are what the fuzzer
# really got: at the lowest priority on a busy machine they fall well short
# of the seconds it ran.
# Several runs may go at once (different targets): the build is serialised.
#   fuzz/run.sh [seconds [target...]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: fuzz/run.sh [seconds [target...]]" >&2; exit 2; }
all_targets=(settings track xmesh kesh result record track_document ghost medals track_package replay)
targets=("${@:2}")
((${#targets[@]})) || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  [[ " ${all_targets[*]} " == *" $t "* ]] || { echo "fuzz: no target '$t' (${all_targets[*]})" >&2; exit 2; }
done

mkdir -p build-fuzz
(
  flock 9
  CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja >/dev/null
  ninja -C build-fuzz
) 9>build-fuzz/.build.lock

# Track files hold a 4164-byte grid before their trees: room for trees. A
# medal targets file is refused past 4096 bytes (shared/medals.h). A track
# package holds a track and its picture (some 25 KB) and may hold ghosts.
max_len() {
  case $1 in track | record | track_document) echo 16384 ;; replay) echo 32768 ;; medals) echo 4096 ;; track_package) echo 65536 ;; *) echo 4096 ;; esac
}

# Leaks of the readers are real findings, but libFuzzer reports them only
# at the end of a run; the sanitizers abort on the first error.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

ledger=fuzz/ledger.tsv
[[ -f $ledger ]] ||
  printf 'date\ttarget\tseconds\tcpu_seconds\texecutions\tcoverage\tfeatures\tkept_inputs\toutcome\n' >"$ledger"

# CPU seconds (user + system) of this shell's finished children so far, from
# the second line of the builtin `times` written to a file. `times` must run in
# this shell, not in a command substitution: a subshell has children of its own.
children_cpu() {
  awk 'NR == 2 {
    n = split($0, t, " "); s = 0
    for (i = 1; i <= n; i++) { split(t[i], ms, /[ms]/); s += ms[1] * 60 + ms[2] }
    printf "%.0f\n", s
  }' "$1"
}

# One line of the ledger from libFuzzer's last status line ("#N DONE cov: C ft: F ...").
ledger_line() {
  local target=$1 status=$2 outcome=$3 cpu=$4 execs cov ft
  execs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$status")
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$status")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$status")
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$target" "$seconds" "$cpu" "${execs:-0}" "${cov:-0}" \
    "${ft:-0}" "$(find "fuzz/corpus/$target" -type f | wc -l)" "$outcome" >>"$ledger"
}

artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"
failed=()
for t in "${targets[@]}"; do
  corpus=fuzz/corpus/$t
  mkdir -p "$corpus"
  work=$(mktemp -d)
  mkdir "$work/found" "$work/merged"
  echo "== fuzz_$t: ${seconds}s over $(find "$corpus" -type f | wc -l) kept inputs"
  times >"$work/times"
  cpu_before=$(children_cpu "$work/times")
  status=0
  nice -n 19 "build-fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
    -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$work/found" "$corpus" >"$work/log" 2>&1 || status=$?
  times >"$work/times"
  cpu=$(($(children_cpu "$work/times") - cpu_before))
  if ((status != 0)); then
    failed+=("$t")
    ledger_line "$t" "$(grep -E '^#[0-9]+' "$work/log" | tail -1 || true)" crashed "$cpu"
    grep -E 'ERROR|SUMMARY|Test unit written|deadly|#0 |#1 |#2 |#3 ' "$work/log" | head -20 || true
    rm -rf "$work"
    continue
  fi
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/log" | tail -1 || true)
  echo "$done_line (${cpu} CPU seconds)"
  if ! nice -n 19 "build-fuzz/fuzz_$t" -merge=1 -max_len="$(max_len "$t")" "$work/merged" "$corpus" "$work/found" \
      >"$work/merge.log" 2>&1; then
    failed+=("$t (merge)")
    tail -20 "$work/merge.log"
  else
    # Replace the kept corpus only when the minimised set differs from it.
    if ! diff -rq "$corpus" "$work/merged" >/dev/null 2>&1; then
      find "$corpus" -type f -delete
      cp "$work/merged"/* "$corpus"/ 2>/dev/null || true
      echo "   corpus now $(find "$corpus" -type f | wc -l) inputs"
    fi
  fi
  ledger_line "$t" "$done_line" ok "$cpu"
  rm -rf "$work"
done

if ((${#failed[@]})); then
  echo "fuzz: crashed: ${failed[*]} (inputs in $artifacts/)"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a crash"
