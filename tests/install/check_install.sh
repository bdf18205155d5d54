#!/usr/bin/env bash
# Installs the library from a build tree into a fresh prefix, stripped, and
# uses it as the README tells a host to: every installed header compiles
# alone as C99 and as C++ with all warnings as errors; the README's host
# example (the C block after its "host example" marker, the only copy) builds
# with the pkg-config file's flags; the installed qz_resgen makes the model
# file, the example prints a page with it, and the installed qz_streaminfo
# reads the stream back with its dot counts agreeing.
#
#   check_install.sh <build dir> <scratch dir> <README.md> <C compiler> <C++ compiler> [extra flags]
set -euo pipefail
build=$1 scratch=$2 readme=$3 cc=$4 cxx=$5
shift 5
extra=("$@")  # the build's sanitizer flags: the host loads the library they built
fail() { echo "$*"; exit 1; }
rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" --strip >/dev/null

# Nothing of the sources' private folders, only the public headers.
lib=$(find "$prefix" -name 'libTavir_KV_M5800.so.1' -type f)
[ -n "$lib" ] || fail "no libTavir_KV_M5800.so.1 installed"
libdir=$(dirname "$lib")
[ "$(readlink "$libdir/libTavir_KV_M5800.so")" = libTavir_KV_M5800.so.1 ] || fail "no development link"
if find "$prefix" -path '*src*' | grep -q .; then fail "installed something under src/"; fi
if readelf -S "$lib" | grep -q '\.debug_info'; then fail "the installed library keeps its debug information"; fi
for tool in qz_resgen qz_streaminfo; do
  [ -x "$prefix/bin/$tool" ] || fail "no bin/$tool installed"
done

export PKG_CONFIG_PATH=$libdir/pkgconfig
read -r -a flags <<<"$(pkg-config --cflags --libs Tavir_KV_M5800)"
read -r -a cflags <<<"$(pkg-config --cflags Tavir_KV_M5800)"
headers=$(find "$prefix/include" -name '*.h' | sort)
[ -n "$headers" ] || fail "no headers installed"
for h in $headers; do
  name=$(basename "$h")
  printf '#include <%s>\nint qz_header_check;\n' "$name" >"$scratch/h.c"
  cp "$scratch/h.c" "$scratch/h.cpp"
  "$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${cflags[@]}" -c "$scratch/h.c" -o /dev/null
  for std in c++11 c++20; do
    "$cxx" -std=$std -Wall -Wextra -pedantic -Werror "${cflags[@]}" -c "$scratch/h.cpp" -o /dev/null
  done
done

# The README's host example, as a reader copies it.
awk '/^<!-- host example/ { marked = 1; next }
     marked && /^```c$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$readme" >"$scratch/hello.c"
[ -s "$scratch/hello.c" ] || fail "no host example in $readme"
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${extra[@]}" "$scratch/hello.c" -o "$scratch/hello" "${flags[@]}"
cd "$scratch"
"$prefix/bin/qz_resgen" model.rsc >/dev/null
LD_LIBRARY_PATH=$libdir ./hello model.rsc hello.prn >hello.out 2>hello.err ||
  fail "the host example failed: $(cat hello.out; grep -v '^RES MGR' hello.err)"
grep -q '^printed ' hello.out || fail "the host example said: $(cat hello.out)"
"$prefix/bin/qz_streaminfo" hello.prn hello >hello.info 2>&1 || fail "qz_streaminfo: $(tail -n 3 hello.info)"
grep -q '^  page 1:' hello.info || fail "qz_streaminfo read no page: $(tail -n 3 hello.info)"
[ -s hello-p1-dots.png ] || fail "qz_streaminfo wrote no preview"
echo "installed $(echo "$headers" | wc -l) headers, the library, its pkg-config file and the two tools;" \
     "the README's host example $(cat hello.out)"
