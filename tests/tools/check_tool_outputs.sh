#!/usr/bin/env bash
# No tool writes where it reads, and no run destroys a file.
# Refused, exit 1, one line on stderr naming the output and the file it
# would overwrite, every file as it was (bytes, inode, links): each tool's
# output naming each of its inputs, directly, through a hard link and
# through another spelling; an output that is another output of the run;
# --html and --finish-html on anything but the fragment the tools write.
# A run that fails (exit 1 or 2) with outputs that exist: every file as it
# was, the old outputs untouched, a folder at an output's name and a file
# beside it that the run never wrote included. An empty name or one that is
# only an extension: a usage error (exit 1), nothing written.
# A run that succeeds replaces an existing output with what it writes
# anew, through a symbolic link (kept), keeping the file's mode (a new
# file's from the umask); a name
# of a descriptor (a pipe, a file behind it) is written through it as the
# shell opened it (> truncating, >> appending), and what the tool says goes
# to stderr when its output is stdout.
#
#   check_tool_outputs.sh <bin dir> <scratch dir>
set -euo pipefail
export LC_ALL=C
bin=$(cd "$1" && pwd) out=$2
rm -rf "$out"
mkdir -p "$out/fix" "$out/log"
out=$(cd "$out" && pwd)
fix=$out/fix log=$out/log
cd "$fix"

# Fixtures: a model and a UBEC model, an image, a stream printed from them
# and a cut half of it; hard links to the inputs; outputs that exist.
"$bin/qz_resgen" model.rsc >/dev/null
"$bin/qz_resgen" --ubec-dither ubec.rsc >/dev/null
"$bin/qz_testimage" in.ppm 64 64 >/dev/null
media="-o MediaType=PP_CAD_Speed -o PageSize=A4_ASF"
# shellcheck disable=SC2086
"$bin/qz_demo" -r model.rsc -i in.ppm -p job.prn $media >/dev/null 2>&1
head -c $(($(stat -c %s job.prn) / 2)) job.prn >cut.prn
ln model.rsc model-link.rsc
ln in.ppm in-link.ppm
ln job.prn job-link.prn
ln ubec.rsc rh-rh.txt        # an RH file of -p rh.prn that is the model
ln job.prn pv-p1-dots.ppm    # a preview of prefix pv that is the stream
printf 'P6\n1 1\n255\nabc' >pair.ppm
ln pair.ppm pair.png         # the two outputs of qz_testimage pair.ppm
printf 'old stream\n' >old.prn
printf 'old preview\n' >old-p1-dots.ppm
mkdir dir-p1-dots.png        # a folder at a preview's name,
printf 'old preview\n' >dir-p1-dots.ppm  # beside the other half of the pair
printf 'old image\n' >img.ppm
mkdir img.png
"$bin/qz_streaminfo" --html fragment.html job.prn >/dev/null
cp fragment.html fragment-old.html
printf '<!DOCTYPE html>\n<html><body></body></html>\n' >page.html
printf 'notes\n' >notes.txt

# Every name with its kind, inode and links, every file's bytes.
snapshot() { find . -printf '%p %y %i %n\n' -type f -exec sha256sum {} + | sort; }
failures=()
before=$(snapshot)

# A table of runs, one a line: <exit status> <names the stderr line holds,
# comma-separated; - for a failed run whose line need name no file> <tool>
# <arguments> ('' stands for an empty argument). Each run must leave every
# file as it was.
while read -r want names tool rest; do
  [ -z "$want" ] || [ "${want:0:1}" = "#" ] && continue
  read -ra words <<<"$rest"
  args=()
  for w in "${words[@]}"; do
    [ "$w" = "''" ] && w=
    args+=("$w")
  done
  what="$tool ${rest}"
  status=0
  "$bin/$tool" "${args[@]}" >"$log/stdout" 2>"$log/stderr" </dev/null || status=$?
  after=$(snapshot)
  lines=$(grep -v '^RES MGR : ' "$log/stderr" || true)
  [ "$status" = "$want" ] || failures+=("$what: exit $status, not $want: $(head -c 300 <<<"$lines")")
  if [ "$names" = usage ]; then
    grep -q '^usage:' <<<"$lines" || failures+=("$what: no usage on stderr: $(head -c 300 <<<"$lines")")
  elif [ "$names" != - ]; then
    if [ "$(grep -c . <<<"$lines")" != 1 ] || [[ $lines != "$tool: "* ]]; then
      failures+=("$what: not one line \"$tool: ...\": $(head -c 300 <<<"$lines")")
    fi
    IFS=, read -ra named <<<"$names"
    for n in "${named[@]}"; do
      grep -qF -- "$n" <<<"$lines" || failures+=("$what: the line does not name $n: $lines")
    done
  fi
  [ "$before" = "$after" ] ||
    failures+=("$what: files changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -n 6 | tr '\n' ' ' || true)")
  before=$after
done <<EOF
# qz_demo on each route: the stream over the model or the image.
1 model.rsc                 qz_demo -r model.rsc -i in.ppm -p model.rsc $media
1 model-link.rsc,model.rsc  qz_demo -r model.rsc -i in.ppm -p model-link.rsc $media
1 ./in.ppm,in.ppm           qz_demo -r model.rsc -i in.ppm -p ./in.ppm $media
1 in-link.ppm,in.ppm        qz_demo -r model.rsc -i in.ppm -p in-link.ppm --cmyk 1pass-dither
1 model-link.rsc,model.rsc  qz_demo -r model.rsc -i in.ppm -p model-link.rsc --page-image rhv2
# qz_engine_demo: the stream over the model or the image, an RH file over
# the model.
1 model.rsc                 qz_engine_demo -r model.rsc -i in.ppm -p model.rsc -f user
1 in-link.ppm,in.ppm        qz_engine_demo -r model.rsc -i in.ppm -p in-link.ppm -f white-print
1 rh-rh.txt,ubec.rsc        qz_engine_demo -r ubec.rsc -i in.ppm -p rh.prn -f rh-data
# qz_streaminfo: the index page or a preview over the stream; the finishing
# or appending of anything but a fragment.
1 job.prn                   qz_streaminfo --html job.prn job.prn
1 job-link.prn,job.prn      qz_streaminfo --html job-link.prn job.prn
1 job-link.prn,job.prn      qz_streaminfo --html job-link.prn --failed why job.prn
1 pv-p1-dots.ppm,job.prn    qz_streaminfo job.prn pv
1 job.prn                   qz_streaminfo --finish-html job.prn
1 page.html                 qz_streaminfo --finish-html page.html
1 notes.txt                 qz_streaminfo --html notes.txt job.prn
# qz_testimage: its two outputs one file.
1 pair.png,pair.ppm         qz_testimage pair.ppm 64 64
# Failed runs with outputs that exist: a job the print mode refuses, a form
# on the wrong model, a cut stream, a folder at a preview's or the PNG's
# name.
2 -                         qz_demo -r model.rsc -i in.ppm -p old.prn $media -o HighSpeed=On -m 1:3
2 -                         qz_engine_demo -r model.rsc -i in.ppm -p old.prn -f white-print
1 -                         qz_streaminfo --html fragment.html cut.prn old
1 dir-p1-dots.png           qz_streaminfo --html fragment.html job.prn dir
1 img.png                   qz_testimage img.ppm 64 64
# Names that name no file.
1 usage                     qz_testimage ''
1 usage                     qz_testimage .ppm
1 usage                     qz_testimage out/
1 usage                     qz_resgen .rsc
1 usage                     qz_demo -r model.rsc -i in.ppm -p '' $media
1 usage                     qz_engine_demo -r model.rsc -i in.ppm -p .prn -f user
1 usage                     qz_streaminfo job.prn ''
1 usage                     qz_streaminfo --html '' job.prn
1 usage                     qz_streaminfo --finish-html .html
EOF

# Runs that succeed: an existing output replaced by what the tool writes
# anew, its mode kept, no other file made; through a symbolic link (the
# link kept); the fragment appended to; direct writes under /dev.
expect() { "$@" || failures+=("not so: $*"); }
names_before=$(find . | sort)
printf 'old model\n' >old.rsc
chmod 640 old.rsc
"$bin/qz_resgen" old.rsc >/dev/null || failures+=("qz_resgen over an existing file failed")
expect cmp -s old.rsc model.rsc
[ "$(stat -c %a old.rsc)" = 640 ] || failures+=("qz_resgen old.rsc: mode $(stat -c %a old.rsc), not 640")
(umask 027 && "$bin/qz_resgen" masked.rsc >/dev/null) || failures+=("qz_resgen masked.rsc failed")
[ "$(stat -c %a masked.rsc)" = 640 ] || failures+=("qz_resgen under umask 027: mode $(stat -c %a masked.rsc), not 640")
printf 'old model\n' >target.rsc
ln -s target.rsc symlink.rsc
"$bin/qz_resgen" symlink.rsc >/dev/null || failures+=("qz_resgen through a link failed")
[ -L symlink.rsc ] || failures+=("qz_resgen symlink.rsc: the link replaced by a file")
expect cmp -s target.rsc model.rsc
printf 'old image\n' >again.ppm
printf 'old image\n' >again.png
"$bin/qz_testimage" again.ppm 64 64 >/dev/null || failures+=("qz_testimage over existing files failed")
expect cmp -s again.ppm in.ppm
expect cmp -s again.png in.png
"$bin/qz_streaminfo" --html fragment.html job.prn >/dev/null || failures+=("qz_streaminfo --html on a fragment failed")
expect cmp -s <(cat fragment-old.html fragment-old.html) fragment.html
printf 'old model\n' >direct.rsc
"$bin/qz_resgen" /dev/fd/3 3>direct.rsc >/dev/null || failures+=("qz_resgen /dev/fd/3 to a file failed")
expect cmp -s direct.rsc model.rsc
printf 'old model\n' >appended.rsc
"$bin/qz_resgen" /dev/stdout >>appended.rsc 2>/dev/null || failures+=("qz_resgen /dev/stdout >> a file failed")
expect cmp -s appended.rsc <(printf 'old model\n' && cat model.rsc)
# Through a pipe, the file alone: the tool's words go to stderr then.
{ "$bin/qz_resgen" /dev/stdout 2>"$log/said" || echo failed >&2; } | cat >piped.rsc
expect cmp -s piped.rsc model.rsc
expect grep -qx /dev/stdout "$log/said"
# shellcheck disable=SC2086
"$bin/qz_demo" -r model.rsc -i in.ppm -p old.prn $media >/dev/null 2>&1 || failures+=("qz_demo over old.prn failed")
"$bin/qz_streaminfo" old.prn >/dev/null || failures+=("qz_demo over old.prn: the stream does not read back")
made=$(comm -13 <(echo "$names_before") <(find . | sort) | tr '\n' ' ')
[ "$made" = "./again.png ./again.ppm ./appended.rsc ./direct.rsc ./masked.rsc ./old.rsc ./piped.rsc ./symlink.rsc ./target.rsc " ] ||
  failures+=("the runs that succeeded left other files: $made")

if [ ${#failures[@]} -gt 0 ]; then
  printf '%s\n' "${failures[@]}"
  exit 1
fi
echo "tool outputs: every output over an input refused, every failed run left every file as it was"
