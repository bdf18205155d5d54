#!/usr/bin/env bash
# Checks that includes run one way, down the floors of src/: a file may
# include its own folder, folders on its floor and folders below it, never a
# folder above. Floors from the top; folders on one line share a floor.
# Public headers (include/) are below every floor.
set -euo pipefail
src="$1"
floors=(
  "api"
  "job"
  "halftone calib"
  "command passengine"
  "printmode printstream pixelformat codec"
  "platform"
)
declare -A floor
for i in "${!floors[@]}"; do
  for d in ${floors[$i]}; do floor[$d]=$i; done
done
for d in "$src"/*/; do
  d=$(basename "$d")
  if [ -z "${floor[$d]+x}" ]; then
    echo "src/$d has no floor in $0"; exit 1
  fi
done

bad=0
while IFS=: read -r file line text; do
  from=${file#"$src"/}; from=${from%%/*}
  [[ $text =~ ^#include\ \"([a-z0-9_]+)/ ]] || continue
  to=${BASH_REMATCH[1]}
  [ -n "${floor[$to]+x}" ] || continue
  if [ "${floor[$to]}" -lt "${floor[$from]}" ]; then
    echo "${file#"$src"/}:$line includes upward: $text"; bad=1
  fi
done < <(grep -rnE '^#include "[a-z0-9_]+/' "$src" --include='*.h' --include='*.cpp' --include='*.c')
[ "$bad" -eq 0 ] || exit 1
echo "includes run down the ${#floors[@]} floors of src/"
