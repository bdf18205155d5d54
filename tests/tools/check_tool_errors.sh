#!/usr/bin/env bash
# Every tool on bad input and on --help.
# Bad input: a missing, unreadable (unless run as root, who reads every
# file) or folder input, an output that cannot be written (its folder
# missing, a folder, a full disk) and a truncated or foreign file. Each run
# must exit 1 (a bad output: 1 or 2, never a crash), say on stderr one line
# "<tool>: <file>: <reason>" (besides the library's "RES MGR : " lines) and
# leave every file as it was: nothing made, changed or removed, the 0-byte
# stream of a failed job included.
# Help: exit 0, every flag and choice of the tool's usage explained, an
# example, nothing written.
#
#   check_tool_errors.sh <bin dir> <scratch dir>
set -euo pipefail
bin=$(cd "$1" && pwd) out=$2
rm -rf "$out"
fix=$out/fix run=$out/run log=$out/log
mkdir -p "$fix" "$run" "$log"

# Fixtures: a model, an image and a stream made from them; cut halves of
# each; folders, one of them in the place of the PNG the image writer makes
# beside its PPM and one in the place of an RH file; a link to a full disk
# (qz_testimage's name, from which it makes two, may not be a device's:
# check_tool_failures.sh).
"$bin/qz_resgen" "$fix/model.rsc" >/dev/null
"$bin/qz_resgen" --ubec-dither "$fix/ubec.rsc" >/dev/null
"$bin/qz_testimage" "$fix/in.ppm" 64 64 >/dev/null
rm "$fix/in.png"
media=(-o MediaType=PP_CAD_Speed -o PageSize=A4_ASF)
"$bin/qz_demo" -r "$fix/model.rsc" -i "$fix/in.ppm" -p "$fix/job.prn" "${media[@]}" >/dev/null 2>&1
for f in model.rsc in.ppm job.prn; do
  head -c $(($(stat -c %s "$fix/$f") / 2)) "$fix/$f" >"$fix/cut-$f"
done
mkdir "$fix/folder" "$fix/folder.ppm" "$fix/blocked.png" "$fix/rh-rh.html"
full=
if [ -c /dev/full ]; then
  ln -s /dev/full "$fix/full.out"
  full=$fix/full.out
fi
locked=
if [ "$(id -u)" != 0 ]; then
  for f in model.rsc in.ppm job.prn; do cp "$fix/$f" "$fix/locked-$f" && chmod 000 "$fix/locked-$f"; done
  locked=$fix/locked-
fi
nowhere=$run/no-such-folder

# Every file's kind, size, time and link target (a folder's time changes
# when a run makes and removes a file in it, which leaves nothing behind).
snapshot() { find "$fix" "$run" \( -type d -printf '%p d\n' \) -o -printf '%p %y %s %T@ %l\n' | sort; }
failures=()
# bad <exit statuses, e.g. 1 or 1|2> <file the line names (a pattern)> <tool> [arguments...]
bad() {
  local want=$1 file=$2 tool=$3
  shift 3
  local what="$tool $*" status=0 before after lines
  before=$(snapshot)
  (cd "$run" && "$bin/$tool" "$@") >"$log/stdout" 2>"$log/stderr" </dev/null || status=$?
  after=$(snapshot)
  lines=$(grep -v '^RES MGR : ' "$log/stderr" || true)
  if ! [[ $status =~ ^($want)$ ]]; then
    failures+=("$what: exit $status, not $want: $(head -c 300 <<<"$lines")")
  elif [ -z "$lines" ] || [ "$(wc -l <<<"$lines")" != 1 ]; then
    failures+=("$what: $(grep -c . <<<"$lines") lines, not one: $(head -c 300 <<<"$lines")")
  elif [[ $lines != "$tool: "$file": "?* ]]; then
    failures+=("$what: \"$lines\" is not \"$tool: $file: <reason>\"")
  fi
  [ "$before" = "$after" ] ||
    failures+=("$what: files changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -n 4 | tr '\n' ' ' || true)")
}
# each <exit statuses> <tool> <arguments, @ for the file> -- <file>...: one
# bad run per file, the file in the place of @.
each() {
  local want=$1 tool=$2
  shift 2
  local template=()
  while [ "$1" != -- ]; do
    template+=("$1")
    shift
  done
  shift
  local f a
  for f in "$@"; do
    local args=()
    for a in "${template[@]}"; do args+=("${a//@/$f}"); done
    bad "$want" "$f" "$tool" "${args[@]}"
  done
}
# The bad forms of an input: missing, a folder, cut in half, a file of
# another kind and (not as root) unreadable; outputs whose folder is
# missing, a folder, on a full disk.
inputs() {
  local good=$1 foreign=$fix/in.ppm
  [ "$good" = in.ppm ] && foreign=$fix/model.rsc
  echo "$fix/no-such.${good#*.}" "$fix/folder" "$fix/cut-$good" "$foreign"
  [ -z "$locked" ] || echo "$locked$good"
}
outputs() { echo "$nowhere/out" "$fix/folder" $full; }

# qz_resgen and qz_testimage write only; a PPM whose PNG cannot be written
# beside it is not left alone.
each '1|2' qz_resgen @ -- $(outputs)
each '1|2' qz_testimage @ -- "$nowhere/x.ppm" "$fix/folder.ppm"
bad '1|2' "$fix/blocked.png" qz_testimage "$fix/blocked.ppm"

# qz_demo on each route: the raster route through qzcg*, CMYK rows and page
# images through the job interface.
each 1 qz_demo -r @ -i "$fix/in.ppm" -p "$run/out.prn" "${media[@]}" -- $(inputs model.rsc)
each 1 qz_demo -r "$fix/model.rsc" -i @ -p "$run/out.prn" "${media[@]}" -- $(inputs in.ppm)
each '1|2' qz_demo -r "$fix/model.rsc" -i "$fix/in.ppm" -p @ "${media[@]}" -- $(outputs)
each 1 qz_demo -r @ -i "$fix/in.ppm" -p "$run/out.prn" --cmyk 1pass-dither -- "$fix/in.ppm" "$fix/cut-model.rsc"
each '1|2' qz_demo -r "$fix/model.rsc" -i "$fix/in.ppm" -p @ --cmyk 1pass-dither -- $(outputs)
each 1 qz_demo -r @ -i "$fix/in.ppm" -p "$run/out.prn" --page-image rhv2 -- "$fix/in.ppm"

# qz_engine_demo: a form through qzcg*, one as CMYK rows, and the RH form
# whose report cannot be written (neither the stream nor any RH file stays).
each 1 qz_engine_demo -r @ -i "$fix/in.ppm" -p "$run/out.prn" -f user -- $(inputs model.rsc)
each 1 qz_engine_demo -r "$fix/model.rsc" -i @ -p "$run/out.prn" -f user -- $(inputs in.ppm)
each '1|2' qz_engine_demo -r "$fix/model.rsc" -i "$fix/in.ppm" -p @ -f user -- $(outputs)
each 1 qz_engine_demo -r @ -i "$fix/in.ppm" -p "$run/out.prn" -f under-white -- "$fix/in.ppm" "$fix/cut-model.rsc"
bad '1|2' "$fix/rh-rh.html" qz_engine_demo -r "$fix/ubec.rsc" -i "$fix/in.ppm" -p "$fix/rh.prn" -f rh-data

# qz_streaminfo: the stream, its previews (the line names the first preview
# file it cannot write), the index page.
each 1 qz_streaminfo @ "$run/preview" -- $(inputs job.prn)
bad '1|2' "$nowhere/p*" qz_streaminfo "$fix/job.prn" "$nowhere/p"
each '1|2' qz_streaminfo --html @ "$fix/job.prn" -- "$nowhere/index.html" "$fix/folder"
each 1 qz_streaminfo --finish-html @ -- "$fix/no-such.html" "$fix/folder"

# --help: exit 0, nothing written, an example, every flag of the usage that
# a malformed command line prints explained, and the tool's choices.
help_words=(
  "qz_resgen"
  "qz_testimage width height"
  "qz_demo P6 jpeg12 jpeg rhv2 1pass-dither 4pass-dither 1pass-hybrid 4pass-hybrid MediaType PageSize"
  "qz_engine_demo P6 user pattern-dither white-print under-white under-white-off rh-data"
  "qz_streaminfo"
)
for entry in "${help_words[@]}"; do
  read -r tool words <<<"$entry"
  before=$(snapshot)
  status=0
  (cd "$run" && "$bin/$tool" --help) >"$log/help" 2>"$log/stderr" </dev/null || status=$?
  [ "$(snapshot)" = "$before" ] || failures+=("$tool --help: files changed")
  [ "$status" = 0 ] && [ ! -s "$log/stderr" ] || failures+=("$tool --help: exit $status, $(head -c 200 "$log/stderr")")
  grep -qi 'example' "$log/help" || failures+=("$tool --help: no example")
  status=0
  (cd "$run" && "$bin/$tool" --no-such-flag) >/dev/null 2>"$log/usage" </dev/null || status=$?
  [ "$status" = 1 ] || failures+=("$tool --no-such-flag: exit $status, not 1")
  flags=$(grep -o -- '\(^\|[][ |]\)--\?[a-z][-a-z]*' "$log/usage" | sed 's/^[][ |]//' | grep -vx -- '--no-such-flag' |
            sort -u || true)
  [ -n "$flags" ] || failures+=("$tool: a malformed command line prints no usage")
  for word in $flags $words; do
    grep -qE -- "(^|[^-[:alnum:]])$word([^-[:alnum:]]|\$)" "$log/help" || failures+=("$tool --help: $word not explained")
  done
done

if [ ${#failures[@]} -gt 0 ]; then
  printf '%s\n' "${failures[@]}"
  exit 1
fi
echo "tool errors: every bad input refused in one line, nothing written; every --help complete"
