#!/usr/bin/env bash
# The tools where a pipeline, a script or a root cron job meets them:
# - standard output that takes nothing (/dev/full) or is closed (>&-), for
#   each tool, its --help and qz_demo -l: exit 1, one line "<tool>: write
#   error: <reason>" on stderr, and the run's output files made all the same
#   (no temporary file beside);
# - a run stopped by SIGINT, SIGTERM or SIGHUP while it writes a long stream
#   over an existing file: the signal's own status, no temporary file left,
#   the old file intact; a file-size limit: exit 1, one line naming the
#   output, no temporary file, the old file intact;
# - a replaced file keeps its owner and group and loses set-user-ID,
#   set-group-ID and sticky bits (as root; skipped, saying so, otherwise);
#   a hard link to it keeps the old bytes;
# - names: -- ends the flags (a name that begins with - is then a file, and
#   without -- an unknown flag); a name other names are made from (a
#   preview prefix, qz_testimage's name, qz_engine_demo's stream with
#   rh-data) that is a device, a FIFO or under /proc: a usage error, nothing
#   written.
#
#   check_tool_failures.sh <bin dir> <scratch dir>
set -euo pipefail
export LC_ALL=C
bin=$(cd "$1" && pwd) out=$2
rm -rf "$out"
mkdir -p "$out/fix" "$out/run" "$out/log"
out=$(cd "$out" && pwd)
fix=$out/fix run=$out/run log=$out/log

# Fixtures: a model, an image and a stream printed from them; a FIFO and
# links to a device and to /proc.
"$bin/qz_resgen" "$fix/model.rsc" >/dev/null
"$bin/qz_testimage" "$fix/in.ppm" 64 64 >/dev/null
media=(-o MediaType=PP_CAD_Speed -o PageSize=A4_ASF)
"$bin/qz_demo" -r "$fix/model.rsc" -i "$fix/in.ppm" -p "$fix/job.prn" "${media[@]}" >/dev/null 2>&1
mkfifo "$fix/fifo"
ln -s /dev/null "$fix/null"
ln -s /proc "$fix/proc"

failures=()
# The names and sizes in a folder, hidden ones (temporary files) included.
listing() { (cd "$1" && find . -mindepth 1 -printf '%P %s\n' | sort); }
# The stderr lines of a run but the library's "RES MGR : " lines.
said() { grep -v '^RES MGR : ' "$log/stderr" || true; }

# Standard output that fails. <a file the run makes, or -> <tool>
# <arguments>: the run makes it under either form of failure, the same
# files both times, and leaves no temporary file.
while read -r made tool rest; do
  [ -z "$made" ] || [ "${made:0:1}" = "#" ] && continue
  read -ra args <<<"${rest//@/$fix}"
  what="$tool ${rest//@\//}"
  for form in full closed; do
    rm -rf "$run" && mkdir "$run"
    status=0
    if [ $form = full ]; then
      (cd "$run" && "$bin/$tool" "${args[@]}") >/dev/full 2>"$log/stderr" </dev/null || status=$?
      reason="No space left on device"
    else
      (cd "$run" && "$bin/$tool" "${args[@]}") >&- 2>"$log/stderr" </dev/null || status=$?
      reason="Bad file descriptor"
    fi
    [ "$status" = 1 ] || failures+=("$what, standard output $form: exit $status, not 1")
    [ "$(said)" = "$tool: write error: $reason" ] ||
      failures+=("$what, standard output $form: \"$(said | head -c 300)\", not \"$tool: write error: $reason\"")
    files=$(listing "$run")
    [ "$made" = - ] || [ -f "$run/$made" ] || failures+=("$what, standard output $form: no file $made")
    [ "$form" = full ] || [ "$files" = "$full_files" ] ||
      failures+=("$what: other files with standard output closed than full: $(tr '\n' ' ' <<<"$files")")
    [ "$(grep -c '^\.' <<<"$files")" = 0 ] || failures+=("$what, standard output $form: left $(tr '\n' ' ' <<<"$files")")
    full_files=$files
  done
done <<EOF
out.rsc          qz_resgen out.rsc
-                qz_resgen --help
out.png          qz_testimage out.ppm 64 64
-                qz_testimage --help
out.prn          qz_demo -r @/model.rsc -i @/in.ppm -p out.prn ${media[*]}
-                qz_demo -r @/model.rsc -l
-                qz_demo --help
out.prn          qz_engine_demo -r @/model.rsc -i @/in.ppm -p out.prn -f user
-                qz_engine_demo --help
pv-p1-dots.png   qz_streaminfo @/job.prn pv
-                qz_streaminfo --help
EOF

# A stopped run: a stream of many pages (a minute and more to print) over an
# existing file, stopped once its temporary file holds bytes. Job control
# (set -m) keeps SIGINT from being ignored in the background child, as an
# interactive shell's Ctrl-C reaches a program.
rm -rf "$run" && mkdir "$run"
temps() { find "$run" -name '.old.prn.*' "$@"; }
# Whether a child runs (an ended one stays a zombie until waited for).
alive() { [ -r "/proc/$1/stat" ] && [ "$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null)" != Z ]; }
for sig in INT TERM HUP; do
  printf 'old stream\n' >"$run/old.prn"
  set -m
  "$bin/qz_demo" -r "$fix/model.rsc" -i "$fix/in.ppm" -p "$run/old.prn" "${media[@]}" -n 10000 \
    >/dev/null 2>"$log/stderr" </dev/null &
  pid=$!
  set +m
  while [ -z "$(temps -size +0)" ] && alive "$pid"; do sleep 0.01; done
  kill -"$sig" "$pid" 2>/dev/null || true
  # No bound on the time it takes to end: a child that took no notice of
  # the signal prints its pages and fails on its status (and ctest's
  # timeout bounds the whole).
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  want=$((128 + $(kill -l "$sig")))
  [ "$status" = "$want" ] || failures+=("qz_demo stopped by SIG$sig: exit $status, not $want: $(said | head -c 300)")
  [ -z "$(temps)" ] || failures+=("qz_demo stopped by SIG$sig: left $(temps | tr '\n' ' ')")
  [ "$(cat "$run/old.prn")" = "old stream" ] || failures+=("qz_demo stopped by SIG$sig: the old file changed")
done

# A file-size limit (4 KiB; the stream is larger): a write that fails.
printf 'old stream\n' >"$run/old.prn"
status=0
(ulimit -f 4 && "$bin/qz_demo" -r "$fix/model.rsc" -i "$fix/in.ppm" -p "$run/old.prn" "${media[@]}") \
  >/dev/null 2>"$log/stderr" </dev/null || status=$?
[ "$status" = 1 ] || failures+=("qz_demo under ulimit -f 4: exit $status, not 1")
[ "$(said)" = "qz_demo: $run/old.prn: File too large" ] ||
  failures+=("qz_demo under ulimit -f 4: \"$(said | head -c 300)\", not one line naming the file")
[ -z "$(temps)" ] || failures+=("qz_demo under ulimit -f 4: left $(temps | tr '\n' ' ')")
[ "$(cat "$run/old.prn")" = "old stream" ] || failures+=("qz_demo under ulimit -f 4: the old file changed")

# A replaced file: its owner, group and permission bits but the set-ID and
# sticky ones; a hard link keeps the old bytes.
printf 'old image\n' >"$run/linked.ppm"
ln "$run/linked.ppm" "$run/hard.ppm"
"$bin/qz_testimage" "$run/linked.ppm" 64 64 >/dev/null
cmp -s "$run/linked.ppm" "$fix/in.ppm" || failures+=("qz_testimage over a hard link: not the image")
[ "$(cat "$run/hard.ppm")" = "old image" ] || failures+=("qz_testimage over a hard link: the other link changed")
if [ "$(id -u)" = 0 ]; then
  for mode in 600 7755; do
    printf 'old image\n' >"$run/owned.ppm"
    chown 65534:65534 "$run/owned.ppm"
    chmod "$mode" "$run/owned.ppm"
    "$bin/qz_testimage" "$run/owned.ppm" 64 64 >/dev/null
    got=$(stat -c '%u:%g %a' "$run/owned.ppm")
    [ "$got" = "65534:65534 ${mode: -3}" ] ||
      failures+=("qz_testimage as root over a file of 65534:65534, mode $mode: $got, not 65534:65534 ${mode: -3}")
    cmp -s "$run/owned.ppm" "$fix/in.ppm" || failures+=("qz_testimage over a file of mode $mode: not the image")
  done
else
  echo "owner and group kept: not checked (it takes root to give a file another owner)"
fi

# Names: <ok: the file the run makes in run/ | usage> <tool> <arguments>.
# Every run leaves the fixtures as they were, and a usage error leaves run/
# empty.
fixtures=$(listing "$fix")
while read -r want tool rest; do
  [ -z "$want" ] || [ "${want:0:1}" = "#" ] && continue
  read -ra args <<<"${rest//@/$fix}"
  what="$tool ${rest//@\//}"
  rm -rf "$run" && mkdir "$run"
  status=0
  (cd "$run" && "$bin/$tool" "${args[@]}") >/dev/null 2>"$log/stderr" </dev/null || status=$?
  if [ "$want" = usage ]; then
    [ "$status" = 1 ] && said | grep -q '^usage:' ||
      failures+=("$what: exit $status, not a usage error: $(said | head -c 300)")
    [ -z "$(listing "$run")" ] || failures+=("$what: wrote $(listing "$run" | tr '\n' ' ')")
  else
    [ "$status" = 0 ] || failures+=("$what: exit $status, not 0: $(said | head -c 300)")
    [ -f "$run/$want" ] || failures+=("$what: no file $want")
  fi
  [ "$(listing "$fix")" = "$fixtures" ] || failures+=("$what: the fixtures changed")
done <<EOF
-x.rsc            qz_resgen -- -x.rsc
usage             qz_resgen -x.rsc
-x.png            qz_testimage -- -x 64 64
usage             qz_testimage -x.ppm 64 64
-pv-p1-dots.png   qz_streaminfo -- @/job.prn -pv
usage             qz_streaminfo @/job.prn -pv
-x.prn            qz_demo -r @/model.rsc -i @/in.ppm -p -x.prn ${media[*]} --
usage             qz_demo -r @/model.rsc -i @/in.ppm -p x.prn ${media[*]} -- x
-x.prn            qz_engine_demo -r @/model.rsc -i @/in.ppm -p -x.prn -f user --
usage             qz_engine_demo -r @/model.rsc -i @/in.ppm -p x.prn -f user -- x
usage             qz_testimage @/null 64 64
usage             qz_testimage @/fifo 64 64
usage             qz_streaminfo @/job.prn @/fifo
usage             qz_streaminfo @/job.prn @/null
usage             qz_streaminfo @/job.prn /proc/self/pv
usage             qz_streaminfo @/job.prn @/proc/self/pv
usage             qz_engine_demo -r @/model.rsc -i @/in.ppm -p @/null -f rh-data
EOF

if [ ${#failures[@]} -gt 0 ]; then
  printf '%s\n' "${failures[@]}"
  exit 1
fi
echo "tool failures: standard output checked, stopped runs cleaned up, owners kept, names refused"
