#!/usr/bin/env bash
# Runs a data generator into a scratch folder and holds every file it writes
# against the committed file of that name beside the generator, byte for
# byte; a generator that writes into its own folder fails too.
#
#   generated_files_test.sh PYTHON GENERATOR
set -euo pipefail
python=$1
generator=$2
committed=$(dirname "$generator")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/out"
touch "$scratch/before"
"$python" -B "$generator" "$scratch/out"

status=0
written=$(find "$committed" -newer "$scratch/before")
if [ -n "$written" ]; then
  echo "$generator wrote into the source tree:" >&2
  echo "$written" >&2
  status=1
fi
count=0
for file in "$scratch/out"/*; do
  [ -e "$file" ] || break
  count=$((count + 1))
  name=$(basename "$file")
  if ! cmp "$file" "$committed/$name"; then
    echo "$committed/$name is not what $generator writes" >&2
    status=1
  fi
done
if [ "$count" -eq 0 ]; then
  echo "$generator wrote nothing" >&2
  status=1
fi
exit "$status"
