#!/usr/bin/env bash
# The demo programs end to end on a small image, as scripts/demo runs them:
# every engine form of qz_engine_demo prints a stream that qz_streaminfo
# reads back with its dot counts agreeing; under-white prints the coat
# (ink 10) on less of the page than the same job with the switch off; the
# user form's marker prints nowhere but in its band; the RH form writes its
# summary, images and index section; qz_demo prints an RGB and a CMYK job
# through the shared host helpers; bad arguments and a bad image are refused
# with status 1. qz_streaminfo draws each page from its top-left corner (a
# page of white rows and a bar keeps its white rows; the one-pass and the
# four-pass print of a page give the same previews), finds the rows' pitch
# and says when a given one fits worse, and leaves no preview behind when
# one cannot be written; the index page it makes
# shows every image it names, none scaled by nearest neighbour.
#
#   check_demo_tools.sh <bin dir> <scratch dir>
set -euo pipefail
bin=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
fail() { echo "$*"; exit 1; }

"$bin/qz_testimage" "$out/in.ppm" 240 160 >/dev/null
for kind in plain white-ink coat-ink ubec-dither; do
  flags=()
  [ "$kind" = plain ] || flags=(--"$kind")
  "$bin/qz_resgen" "${flags[@]}" "$out/$kind.rsc" >/dev/null
done

# read_back <name> [qz_streaminfo options]: the stream read back into the
# index page, its own dot counts agreeing with the decoded dots and its rows'
# pitch found (qz_streaminfo exits non-zero otherwise).
index=$out/index.html
read_back() {
  local name=$1; shift
  "$bin/qz_streaminfo" "$@" --html "$index" --title "$name" --input in.png --crop 100,40,80,60 \
    "$out/$name.prn" "$out/$name" >"$out/$name.info" 2>&1 ||
    fail "$name: qz_streaminfo: $(tail -n 3 "$out/$name.info")"
  grep -q '^  page 1:' "$out/$name.info" || fail "$name: no page read back"
}
form() {
  local model=$1 name=$2
  "$bin/qz_engine_demo" -r "$out/$model.rsc" -i "$out/in.ppm" -p "$out/$name.prn" -f "$name" >"$out/$name.log" 2>&1 ||
    fail "$name: qz_engine_demo: $(grep -v '^RES MGR' "$out/$name.log" | tail -n 3)"
  read_back "$name"
}
form plain user
form plain pattern-dither
form white-ink white-print
form coat-ink under-white
form coat-ink under-white-off
form ubec-dither rh-data

coat() { sed -n 's/^ *ink code 10: *\([0-9]*\) dots.*/\1/p' "$out/$1.info"; }
on=$(coat under-white) off=$(coat under-white-off)
[ -n "$on" ] && [ -n "$off" ] && [ "$on" -gt 0 ] && [ "$on" -lt "$off" ] ||
  fail "under-white: coat dots ${on:-none} with the switch on, ${off:-none} off"

grep -q '8 output colours' "$out/rh-data-rh.txt" || fail "rh-data: summary without the colour count"
grep -q 'matrix 0: 16 x 16 thresholds' "$out/rh-data-rh.txt" || fail "rh-data: summary without the matrix"
grep -q 'set 0: matrix 16 x 16 in blocks of 4 x 2' "$out/rh-data-rh.txt" || fail "rh-data: summary without UBEC"
for f in rh-data-rh-lut.png rh-data-rh-dither.png rh-data-rh-lut.pgm rh-data-rh-dither.pgm; do
  [ -s "$out/$f" ] || fail "rh-data: no $f"
done
grep -q '<img src="rh-data-rh-lut.png"' "$out/rh-data-rh.html" || fail "rh-data: index section without the LUT image"

"$bin/qz_demo" -r "$out/plain.rsc" -i "$out/in.ppm" -p "$out/rgb.prn" -o MediaType=PP_CAD_Speed -o PageSize=A4_ASF \
  -o Color=Color -o HighSpeed=On >"$out/rgb.log" 2>&1 || fail "qz_demo RGB: $(tail -n 3 "$out/rgb.log")"
read_back rgb
"$bin/qz_demo" -r "$out/plain.rsc" -i "$out/in.ppm" -p "$out/cmyk.prn" --cmyk 1pass-dither >"$out/cmyk.log" 2>&1 ||
  fail "qz_demo CMYK: $(tail -n 3 "$out/cmyk.log")"
read_back cmyk

# pgm_white <file> <first line> <end line>: the lines of a PGM carry no dot.
pgm_white() {
  local w h
  read -r w h < <(sed -n 2p "$1")
  local lines
  lines=$(tail -c $((w * h)) "$1" | od -An -tu1 -v -w"$w" | sed -n "$(($2 + 1)),$3p")
  ! grep -qv '^\( *255\)*$' <<<"$lines"
}
# The user form marks host colour 1, 1, 1 in rows 26 to 52 (the second sixth
# of 160); the grey ramp above holds that colour too, but ink 4 (the user
# entry) must print only in the band.
pgm_white "$out/user-p1-ink4.pgm" 0 26 || fail "user: ink 4 printed above the marked band"
pgm_white "$out/user-p1-ink4.pgm" 26 53 && fail "user: the marked band printed no ink 4"

# A page of 200 white rows above a bar (dots 16 to 47 of lines 200 to 209),
# printed in one pass and in four: both read back with the white rows, the
# ink where the input has it, the same previews cell for cell.
{
  printf 'P6\n64 210\n255\n'
  head -c $((64 * 200 * 3)) /dev/zero | tr '\0' '\377'
  for ((y = 0; y < 10; ++y)); do
    head -c $((16 * 3)) /dev/zero | tr '\0' '\377'
    head -c $((32 * 3)) /dev/zero
    head -c $((16 * 3)) /dev/zero | tr '\0' '\377'
  done
} >"$out/bar.ppm"
for speed in On Off; do
  "$bin/qz_demo" -r "$out/plain.rsc" -i "$out/bar.ppm" -p "$out/bar-$speed.prn" -o MediaType=PP_CAD_Speed \
    -o PageSize=A4_ASF -o Color=Color -o HighSpeed=$speed >"$out/bar-$speed.log" 2>&1 ||
    fail "bar, HighSpeed=$speed: $(tail -n 3 "$out/bar-$speed.log")"
  read_back "bar-$speed"
  grep -q '^  page 1: 48 x 210 dots .*; ink on lines 200 to 209, dots 16 to 47;' "$out/bar-$speed.info" ||
    fail "bar, HighSpeed=$speed: $(grep '^  page 1:' "$out/bar-$speed.info")"
done
grep -q '2 line(s) apart (found' "$out/bar-Off.info" || fail "bar: the four-pass pitch not found"
for f in dots.ppm ink0.pgm; do
  cmp -s "$out/bar-On-p1-$f" "$out/bar-Off-p1-$f" || fail "bar: one pass and four passes differ in $f"
done
# The test image the same way at its own size: every ink cell for cell.
"$bin/qz_demo" -r "$out/plain.rsc" -i "$out/in.ppm" -p "$out/rgb4.prn" -o MediaType=PP_CAD_Speed -o PageSize=A4_ASF \
  -o Color=Color -o HighSpeed=Off >"$out/rgb4.log" 2>&1 || fail "qz_demo RGB, four passes: $(tail -n 3 "$out/rgb4.log")"
"$bin/qz_streaminfo" --page-size 240x160 "$out/rgb.prn" "$out/one" >/dev/null &&
  "$bin/qz_streaminfo" --page-size 240x160 "$out/rgb4.prn" "$out/four" >/dev/null || fail "rgb: not read back"
for f in "$out"/one-p1-*.p?m; do
  cmp -s "$f" "$out/four-${f##*/one-}" || fail "rgb: one pass and four passes differ in ${f##*/one-}"
done
# A pitch that does not fit the four-pass stream is told, with the one that
# does, on stderr too.
status=0
"$bin/qz_streaminfo" --pitch 4 "$out/bar-Off.prn" >"$out/pitch4.info" 2>"$out/pitch4.err" || status=$?
[ "$status" = 2 ] && grep -q 'rows 4 line(s) apart fit worse than another reading; the stream fits 2 line(s) apart' \
  "$out/pitch4.err" || fail "pitch 4 on four passes: status $status, $(cat "$out/pitch4.err")"
# A preview that cannot be written ends the run with one line naming it, and
# the previews written before it are removed.
mkdir -p "$out/stuck-p1-dots.ppm"
status=0
"$bin/qz_streaminfo" "$out/rgb.prn" "$out/stuck" >"$out/stuck.info" 2>"$out/stuck.err" || status=$?
[ "$status" = 1 ] && [ "$(wc -l <"$out/stuck.err")" = 1 ] && grep -q "stuck-p1-dots.ppm: cannot write" "$out/stuck.err" ||
  fail "an unwritable preview: status $status, $(cat "$out/stuck.err")"
[ ! -s "$out/stuck.info" ] && ! ls "$out"/stuck-p1-ink* >/dev/null 2>&1 || fail "an unwritable preview left files behind"

# The index page: every image it shows is there, and each is shown at 1:1,
# as a 1:1 crop, or shrunk by the whole factor its caption gives (browsers
# shrink smoothly unless told otherwise: nothing may tell them).
"$bin/qz_streaminfo" --finish-html "$index" --title "demo tools" || fail "index page not finished"
grep -qi 'pixelated\|crisp-edges\|optimizeSpeed\|optimize-contrast' "$index" && fail "index page: nearest-neighbour scaling"
grep -q '<th>bytes per pixel</th>' "$index" && grep -q '<a href="#bar-Off">' "$index" || fail "index page: no summary"
png_width() { od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
images=0
while read -r figure; do
  tag=$(grep -o '<img [^>]*>' <<<"$figure")
  src=$(sed 's/.* src="\([^"]*\)".*/\1/' <<<"$tag")
  [ -s "$out/$src" ] || fail "index page: $src missing"
  images=$((images + 1))
  [[ $tag == *'class="crop"'* ]] && continue
  shown=$(sed -n 's/.* width="\([0-9]*\)".*/\1/p' <<<"$tag")
  wide=$(png_width "$out/$src")
  [ -n "$shown" ] || fail "index page: $src without a width"
  k=$(((wide + 399) / 400))
  [ "$shown" = $(((wide + k - 1) / k)) ] || fail "index page: $src ($wide wide) shown $shown wide"
  [ "$k" = 1 ] || [[ $figure == *"shown at 1:$k "* ]] || fail "index page: $src shrunk 1:$k without saying so"
done < <(grep '<figure>' "$index")
[ "$images" -gt 20 ] || fail "index page: only $images images"
grep -q 'shown at 1:1' "$index" || fail "index page: no scale stated"

# Refusals: an unknown form, a file that is not a PPM.
status=0
"$bin/qz_engine_demo" -r "$out/plain.rsc" -i "$out/in.ppm" -p "$out/x.prn" -f no-such-form 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "an unknown form gave status $status"
status=0
"$bin/qz_engine_demo" -r "$out/plain.rsc" -i "$out/plain.rsc" -p "$out/x.prn" -f user 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "a resource file as image gave status $status"
status=0
"$bin/qz_demo" -r "$out/plain.rsc" -i "$out/plain.rsc" -p "$out/x.prn" 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "qz_demo: a resource file as image gave status $status"
echo "demo tools: every form printed and read back"
