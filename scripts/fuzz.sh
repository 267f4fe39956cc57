#!/usr/bin/env bash
# Fuzzes the targets of the fuzzers' build (cmake --preset fuzz && cmake --build --preset fuzz):
#
#   scripts/fuzz.sh [-r RUNS] [-j PROCESSES] [-t SECONDS] [TARGET...]
#
# RUNS executions per target (default 100000000) shared by PROCESSES
# processes (default 3), each process stopping after SECONDS at the latest
# (default: no limit); the targets given (app_ipp, color, ...; default: all). Each starts from its seed corpus, fuzz/corpus/TARGET (only read), and
# keeps what it finds in build-fuzz/corpus/TARGET; a crash leaves its input
# in build-fuzz/findings/TARGET. The last lines say, for each target, the
# executions done, the seconds they took and the executions a second.
# Seeds worth keeping are merged into the tree's corpus with
#   build-fuzz/bin/TARGET_fuzz -merge=1 fuzz/corpus/TARGET build-fuzz/corpus/TARGET
# FUZZ_BUILD names another build folder (a copy that a rebuild leaves alone).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD:-build-fuzz}
runs=100000000
processes=3
seconds_limit=0
while getopts "r:j:t:" option; do
  case $option in
    r) runs=$OPTARG ;;
    j) processes=$OPTARG ;;
    t) seconds_limit=$OPTARG ;;
    *) echo "usage: $0 [-r RUNS] [-j PROCESSES] [-t SECONDS] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/bin/*_fuzz; do targets+=("$(basename "$f" _fuzz)"); done
fi
# The largest input of each target: room for its structures, not for bulk
# that only repeats them (a job stream's bands, a status reply's turns).
declare -A max_len=([app_ipp]=4096 [color]=4096 [decode]=65536 [langmon]=4096 [lca]=4096
                    [portmon]=8192 [settings]=4096 [sim]=8192)
summary=()
for target in "${targets[@]}"; do
  program="$(realpath "$build")/bin/${target}_fuzz"
  [ -x "$program" ] || { echo "no fuzzer $program: build the fuzz preset" >&2; exit 1; }
  [ -d "fuzz/corpus/$target" ] || { echo "no seed corpus fuzz/corpus/$target" >&2; exit 1; }
  mkdir -p "$build/corpus/$target" "$build/findings/$target" "$build/logs/$target"
  work=$(realpath "$build/corpus/$target") findings=$(realpath "$build/findings/$target")
  logs=$(realpath "$build/logs/$target") seeds=$(realpath "fuzz/corpus/$target")
  rm -f "$logs"/fuzz-*.log
  start=$(date +%s)
  (cd "$logs" && "$program" "$work" "$seeds" -jobs="$processes" \
      -workers="$processes" -runs=$((runs / processes)) -max_total_time="$seconds_limit" \
      -max_len="${max_len[$target]:-4096}" \
      -artifact_prefix="$findings/" -print_final_stats=1 >/dev/null 2>&1) || true
  seconds=$(( $(date +%s) - start ))
  done_runs=$(cat "$logs"/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' | paste -sd+ | bc)
  crashes=$(find "$findings" -type f | wc -l)
  line="$target: ${done_runs:-0} executions in $seconds s ($(( ${done_runs:-0} / (seconds > 0 ? seconds : 1) ))/s on $processes processes), $crashes crash inputs"
  echo "$line"
  summary+=("$line")
done
printf '%s\n' "${summary[@]}"
