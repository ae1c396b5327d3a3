#!/usr/bin/env bash
# vimra-run as a whole process: start-up on a tiny model beside a native
# process printing the same rows (a C++ program built here), and 2,000,000
# RK4 steps of x'' = -4x - 0.001x' printing nothing, every row as CSV and
# every row as the table, with the largest memory at 10^3 and 10^7 steps.
# Given several programs, runs them in turns, so that they share the
# machine's moods; prints the median and the spread of the repetitions and
# the ratios: every row to no rows, the start to the native one.
#
#   bench/vimra_run_bench.sh [-n REPETITIONS] VIMRA_RUN...
set -euo pipefail
repetitions=5
if [[ "${1:-}" == "-n" ]]; then repetitions=$2; shift 2; fi
[[ $# -ge 1 ]] || { echo "usage: $0 [-n REPETITIONS] VIMRA_RUN..." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'X := 1\r\nV := 0\r\nT := 0\r\nDT := 0.001\r\n\x1a' > "$work/osc.vrd"
printf 'X, V := RK4(V, -4 * X - 0.001 * V, T)\r\nT := T + DT\r\n\x1a' > "$work/osc.mod"
printf 'X := 1\r\n\x1a' > "$work/tiny.vrd"
printf 'X := X + 1\r\n\x1a' > "$work/tiny.mod"
steps=2000000
starts=200
# The native start: a process that prints eleven rows, as vimra-run does
# for the tiny model.
cat > "$work/native.cpp" <<'EOF_NATIVE'
#include <cstdio>
int main() {
  double x = 1;
  for (int i = 0; i <= 10; ++i, x += 1) std::printf("%12.4f\n", x);
}
EOF_NATIVE
native="${CXX:-c++}"
"$native" -O2 -o "$work/native" "$work/native.cpp"

now() { date +%s%N; }

# Nanoseconds per item of one timed command: $1 items, the rest the command.
timed() {
  local items=$1; shift
  local start end
  start=$(now)
  "$@" > /dev/null
  end=$(now)
  echo $(((end - start) / items))
}

start_up() {
  local start end
  start=$(now)
  for ((i = 0; i < starts; i++)); do "$@" > /dev/null; done
  end=$(now)
  echo $(((end - start) / starts / 1000))
}

declare -A results
for ((r = 0; r < repetitions; r++)); do
  results[native]+=" $(start_up "$work/native")"
  for program in "$@"; do
    results["$program start"]+=" $(start_up "$program" --steps 10 "$work/tiny.vrd" "$work/tiny.mod")"
    results["$program none"]+=" $(timed $steps "$program" --steps $steps --every $steps --vars X "$work/osc.vrd" "$work/osc.mod")"
    results["$program csv"]+=" $(timed $steps "$program" --steps $steps --csv --vars X "$work/osc.vrd" "$work/osc.mod")"
    results["$program table"]+=" $(timed $steps "$program" --steps $steps --vars X "$work/osc.vrd" "$work/osc.mod")"
  done
done

# "median (lowest-highest)" of a row of numbers.
summary() {
  tr ' ' '\n' <<< "$1" | grep . | sort -n | awk '{v[NR] = $1} END {printf "%d (%d-%d)", v[int((NR + 1) / 2)], v[1], v[NR]}'
}
median() { tr ' ' '\n' <<< "$1" | grep . | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

echo "native process, eleven rows: $(summary "${results[native]}") µs a start (the shell's own fork included)"
for program in "$@"; do
  echo "$program"
  start=$(median "${results["$program start"]}")
  echo "  start-up, tiny model:       $(summary "${results["$program start"]}") µs a start, $(awk -v a="$start" -v b="$(median "${results[native]}")" 'BEGIN {printf "%.2f", a / b}')x the native process"
  echo "  $steps steps, no rows:  $(summary "${results["$program none"]}") ns a step"
  none=$(median "${results["$program none"]}")
  for form in csv table; do
    m=$(median "${results["$program $form"]}")
    echo "  every row, $form:$( [[ $form == csv ]] && echo '  ' )          $(summary "${results["$program $form"]}") ns a step, $(awk -v a="$m" -v b="$none" 'BEGIN {printf "%.2f", a / b}')x no rows"
  done
  for n in 1000 10000000; do
    kb=$( { /usr/bin/time -f '%M' "$program" --steps $n --every $n --vars X "$work/osc.vrd" "$work/osc.mod" > /dev/null; } 2>&1 | tail -1)
    echo "  largest memory at $n steps: $kb KB"
  done
done
