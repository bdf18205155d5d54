#!/usr/bin/env bash
# The demo programs end to end on a small image, as scripts/demo runs them:
# every engine form of qz_engine_demo prints a stream that qz_streaminfo
# reads back with its dot counts agreeing; under-white prints the coat
# (ink 10) on less of the page than the same job with the switch off; the
# RH form writes its summary, images and index section; qz_demo prints an
# RGB and a CMYK job through the shared host helpers; bad arguments and a
# bad image are refused with status 1.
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

# read_back <name> <pitch>: the stream read back, its own dot counts agreeing with
# the decoded dots (qz_streaminfo exits non-zero otherwise).
read_back() {
  "$bin/qz_streaminfo" --pitch "$2" "$out/$1.prn" "$out/$1" >"$out/$1.info" 2>&1 ||
    fail "$1: qz_streaminfo: $(tail -n 3 "$out/$1.info")"
  grep -q '^  page 1:' "$out/$1.info" || fail "$1: no page read back"
}
form() {
  local model=$1 name=$2
  "$bin/qz_engine_demo" -r "$out/$model.rsc" -i "$out/in.ppm" -p "$out/$name.prn" -f "$name" >"$out/$name.log" 2>&1 ||
    fail "$name: qz_engine_demo: $(grep -v '^RES MGR' "$out/$name.log" | tail -n 3)"
  read_back "$name" 2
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
read_back rgb 1
"$bin/qz_demo" -r "$out/plain.rsc" -i "$out/in.ppm" -p "$out/cmyk.prn" --cmyk 1pass-dither >"$out/cmyk.log" 2>&1 ||
  fail "qz_demo CMYK: $(tail -n 3 "$out/cmyk.log")"
read_back cmyk 1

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
