#!/usr/bin/env bash
# The tools where a pipeline, a script or a root cron job meets them:
# - standard output that takes nothing (/dev/full) or is closed (>&-), for
#   each tool, its --help and qz_demo -l: exit 1, one line "<tool>: write
#   error: <reason>" on stderr, and the run's output files made all the same
#   (no temporary file beside);
# - a run stopped by SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGUSR1 while it
#   writes a long stream over an existing file, or by SIGPIPE when the
#   reader of its standard error has gone: the signal's own status, no
#   temporary file left, the old file intact;
# - a file-size limit on a stream, an image and a preview: exit 1, one line
#   naming the output and the cause, no temporary file, the old file intact;
#   a memory limit: "out of memory", exit 1, no temporary file;
# - a regular file under /dev/shm or /proc/self/cwd: replaced, twice, like
#   any other, and left as it was by a failed run;
# - a name of standard output when it was closed: exit 1, one line;
# - a dangling symbolic link: the link kept and the file it names made
#   (another user's in a sticky folder not followed, as root);
# - a replaced file keeps its owner and group and loses set-user-ID,
#   set-group-ID and sticky bits and a file capability (as root; skipped,
#   saying so, otherwise), keeps its ACL and extended attributes (skipped,
#   saying so, where the file system has none); a hard link to it keeps
#   the old bytes;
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
for sig in INT TERM HUP QUIT USR1; do
  printf 'old stream\n' >"$run/old.prn"
  set -m
  # No core file of SIGQUIT.
  (ulimit -c 0 && exec "$bin/qz_demo" -r "$fix/model.rsc" -i "$fix/in.ppm" -p "$run/old.prn" "${media[@]}" \
    -n 10000) >/dev/null 2>"$log/stderr" </dev/null &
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

# SIGPIPE: the library says its resource lines on stderr while it prints,
# and their reader stops after the first.
printf 'old stream\n' >"$run/old.prn"
status=0
{
  "$bin/qz_demo" -r "$fix/model.rsc" -i "$fix/in.ppm" -p "$run/old.prn" "${media[@]}" -n 10000 2>&1 >/dev/null \
    </dev/null | head -n 1 >/dev/null
  status=${PIPESTATUS[0]}
} || true
[ "$status" = 141 ] || failures+=("qz_demo with its stderr's reader gone: exit $status, not 141 (SIGPIPE)")
[ -z "$(temps)" ] || failures+=("qz_demo with its stderr's reader gone: left $(temps | tr '\n' ' ')")
[ "$(cat "$run/old.prn")" = "old stream" ] || failures+=("qz_demo with its stderr's reader gone: the old file changed")

# Limits: <ulimit flag> <value> <the output, in run/> <the line's end, _ for
# a blank> <tool> <arguments>. A file-size limit of 4 KiB (every output is
# larger) or memory of 90 MB (the image's pixels take 48 MB, which fit and
# are written, and its PNG's room as much again, which does not): exit 1,
# one line "<tool>: <output>: <cause>" (for memory "<tool>: out of memory"),
# no temporary file, the old file intact.
while read -r flag value file cause tool rest; do
  [ -z "$flag" ] || [ "${flag:0:1}" = "#" ] && continue
  read -ra args <<<"${rest//@/$fix}"
  what="$tool ${rest//@\//} under ulimit $flag $value"
  if [ "$( (ulimit "$flag" "$value" && "$bin/qz_resgen" --help >/dev/null 2>&1; echo $?) 2>/dev/null)" != 0 ]; then
    echo "$what: not checked (no tool starts under this limit here, as under a sanitizer)"
    continue
  fi
  rm -rf "$run" && mkdir "$run"
  printf 'old file\n' >"$run/$file"
  status=0
  (cd "$run" && ulimit "$flag" "$value" && "$bin/$tool" "${args[@]}") >/dev/null 2>"$log/stderr" </dev/null ||
    status=$?
  line="$tool: $file: ${cause//_/ }"
  [ "$flag" = -v ] && line="$tool: ${cause//_/ }"
  [ "$status" = 1 ] || failures+=("$what: exit $status, not 1")
  [ "$(said)" = "$line" ] || failures+=("$what: \"$(said | head -c 300)\", not \"$line\"")
  [ "$(listing "$run")" = "$file 9" ] || failures+=("$what: left $(listing "$run" | tr '\n' ' ')")
  [ "$(cat "$run/$file")" = "old file" ] || failures+=("$what: the old file changed")
done <<EOF
-f 4      old.prn         File_too_large                qz_demo -r @/model.rsc -i @/in.ppm -p old.prn ${media[*]}
-f 4      img.ppm         cannot_write:_File_too_large  qz_testimage img.ppm 64 64
-f 4      pv-p1-ink0.pgm  cannot_write:_File_too_large  qz_streaminfo @/job.prn pv
-v 90000  big.ppm         out_of_memory                 qz_testimage big.ppm 4000 4000
EOF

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

# A regular file where the system keeps devices and process files is a
# file like any other: replaced whole (twice: not appended to), and left
# as it was by a run that fails.
rm -rf "$run" && mkdir "$run"
shm=/dev/shm/tool-failures-$$.rsc
places=("/proc/self/cwd/cwd.rsc")
if [ -d /dev/shm ] && [ -w /dev/shm ]; then places+=("$shm"); else echo "/dev/shm: not checked (no such folder to write in)"; fi
for place in "${places[@]}"; do
  for time in 1 2; do
    (cd "$run" && "$bin/qz_resgen" "$place") >/dev/null 2>"$log/stderr" || failures+=("qz_resgen $place ($time): $(said)")
  done
  file=$place
  [ "$place" = "$shm" ] || file=$run/${place##*/}
  cmp -s "$file" "$fix/model.rsc" || failures+=("qz_resgen $place, twice: not the model once")
  status=0
  (cd "$run" && ulimit -f 4 && "$bin/qz_demo" -r "$fix/model.rsc" -i "$fix/in.ppm" -p "$place" "${media[@]}") \
    >/dev/null 2>"$log/stderr" </dev/null || status=$?
  [ "$status" = 1 ] || failures+=("qz_demo -p $place under ulimit -f 4: exit $status, not 1")
  cmp -s "$file" "$fix/model.rsc" || failures+=("qz_demo -p $place under ulimit -f 4: the old file changed")
  [ -z "$(find "${file%/*}" -maxdepth 1 -name ".${file##*/}.*")" ] || failures+=("qz_demo -p $place: left a temporary file")
done
rm -f "$shm"

# A name of standard output when the tool was started without one: no
# output, whatever else that descriptor holds meanwhile.
while read -r name tool rest; do
  read -ra args <<<"${rest//@/$fix}"
  status=0
  (cd "$run" && "$bin/$tool" "${args[@]}") >&- 2>"$log/stderr" </dev/null || status=$?
  line="$tool: $name: cannot write: Bad file descriptor (closed when the run began)"
  [ "$status" = 1 ] && [ "$(said)" = "$line" ] ||
    failures+=("$tool $name with standard output closed: exit $status, \"$(said | head -c 300)\", not \"$line\"")
done <<EOF
/dev/stdout       qz_resgen /dev/stdout
/proc/self/fd/1   qz_demo -r @/model.rsc -i @/in.ppm -p /proc/self/fd/1 ${media[*]}
/dev/fd/1         qz_engine_demo -r @/model.rsc -i @/in.ppm -p /dev/fd/1 -f user
EOF

# A dangling symbolic link, directly and through another link: the links
# stay, and the file the last one names is made.
mkdir "$run/made"
ln -s made/model.rsc "$run/dangling.rsc"
ln -s dangling.rsc "$run/twice.rsc"
for link in dangling.rsc twice.rsc; do
  (cd "$run" && "$bin/qz_resgen" "$link") >/dev/null 2>"$log/stderr" || failures+=("qz_resgen $link: $(said)")
  [ -L "$run/$link" ] || failures+=("qz_resgen over a dangling link: the link $link replaced")
  cmp -s "$run/made/model.rsc" "$fix/model.rsc" || failures+=("qz_resgen $link: the file it names is not the model")
  rm -f "$run/made/model.rsc"
done
# In a sticky folder others may write (as /tmp), a link of another user is
# not followed, as the system does not follow it (as root only: it takes
# root to give a link another owner).
if [ "$(id -u)" = 0 ]; then
  mkdir -m 1777 "$run/shared"
  ln -s ../made/planted.rsc "$run/shared/planted.rsc"
  chown -h 65534:65534 "$run/shared/planted.rsc"
  status=0
  "$bin/qz_resgen" "$run/shared/planted.rsc" >/dev/null 2>"$log/stderr" || status=$?
  [ "$status" = 1 ] && [ "$(said)" = "qz_resgen: $run/shared/planted.rsc: cannot write: Permission denied" ] ||
    failures+=("qz_resgen over another user's link in a sticky folder: exit $status, \"$(said | head -c 300)\"")
  [ ! -e "$run/made/planted.rsc" ] || failures+=("qz_resgen over another user's link in a sticky folder: made its file")
fi

# ACL and extended attributes: the group owner may read, a named user
# write (the mask rw-), a user attribute; as root a file capability too,
# which the new bytes do not get. A file of no ACL in a folder whose
# default ACL names a user keeps having none.
acl_file=$run/acl.rsc
printf 'old model\n' >"$acl_file"
if ! command -v setfacl >/dev/null || ! command -v setfattr >/dev/null ||
  ! setfacl -m u:nobody:rw-,g::r-- "$acl_file" 2>/dev/null || ! setfattr -n user.note -v kept "$acl_file" 2>/dev/null; then
  echo "ACL and extended attributes kept: not checked (no setfacl and setfattr, or a file system without them)"
else
  root=false
  [ "$(id -u)" = 0 ] && setfattr -n security.capability -v 0sAQAAAgAgAAAAAAAAAAAAAAAAAAA= "$acl_file" 2>/dev/null && root=true
  acl_before=$(getfacl -p "$acl_file" 2>/dev/null) mode_before=$(stat -c %a "$acl_file")
  "$bin/qz_resgen" "$acl_file" >/dev/null 2>"$log/stderr" || failures+=("qz_resgen over a file with an ACL: $(said)")
  cmp -s "$acl_file" "$fix/model.rsc" || failures+=("qz_resgen over a file with an ACL: not the model")
  [ "$(getfacl -p "$acl_file" 2>/dev/null)" = "$acl_before" ] ||
    failures+=("qz_resgen over a file with an ACL: $(getfacl -pc "$acl_file" 2>/dev/null | tr '\n' ' '), not $(tr '\n' ' ' <<<"$acl_before")")
  [ "$(stat -c %a "$acl_file")" = "$mode_before" ] || failures+=("qz_resgen over a file with an ACL: mode $(stat -c %a "$acl_file"), not $mode_before")
  [ "$(getfattr --only-values -n user.note "$acl_file" 2>/dev/null)" = kept ] ||
    failures+=("qz_resgen over a file with an attribute: user.note lost")
  ! $root || ! getfattr -n security.capability "$acl_file" >/dev/null 2>&1 ||
    failures+=("qz_resgen over a file with a capability: the capability kept")
  mkdir "$run/defaults"
  if setfacl -d -m u:nobody:rwx "$run/defaults" 2>/dev/null; then
    printf 'old model\n' >"$run/defaults/plain.rsc"
    setfacl -b "$run/defaults/plain.rsc"
    "$bin/qz_resgen" "$run/defaults/plain.rsc" >/dev/null 2>"$log/stderr" || failures+=("qz_resgen in a folder of a default ACL: $(said)")
    [ -z "$(getfacl -pcs "$run/defaults/plain.rsc" 2>/dev/null)" ] ||
      failures+=("qz_resgen over a file of no ACL: the folder's default ACL given to it")
  fi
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
