#!/usr/bin/env bash
# Installs the library from a build tree into a fresh prefix and uses it as
# a host would: every installed header compiles alone as C99 and as C++ with
# all warnings as errors, and a C host built with the pkg-config file's
# flags prints a page into a counting stream.
#
#   check_install.sh <build dir> <scratch dir> <model.rsc generator> <C compiler> <C++ compiler> [extra flags]
set -euo pipefail
build=$1 scratch=$2 resgen=$3 cc=$4 cxx=$5
shift 5
extra=("$@")  # the build's sanitizer flags: the host loads the library they built
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

# Nothing of the sources' private folders, only the public headers.
lib=$(find "$prefix" -name 'libTavir_KV_M5800.so.1' -type f)
[ -n "$lib" ] || { echo "no libTavir_KV_M5800.so.1 installed"; exit 1; }
libdir=$(dirname "$lib")
[ "$(readlink "$libdir/libTavir_KV_M5800.so")" = libTavir_KV_M5800.so.1 ] || { echo "no development link"; exit 1; }
if find "$prefix" -path '*src*' | grep -q .; then echo "installed something under src/"; exit 1; fi

export PKG_CONFIG_PATH=$libdir/pkgconfig
read -r -a flags <<<"$(pkg-config --cflags --libs Tavir_KV_M5800)"
read -r -a cflags <<<"$(pkg-config --cflags Tavir_KV_M5800)"
headers=$(find "$prefix/include" -name '*.h' | sort)
[ -n "$headers" ] || { echo "no headers installed"; exit 1; }
for h in $headers; do
  name=$(basename "$h")
  printf '#include <%s>\nint qz_header_check;\n' "$name" >"$scratch/h.c"
  cp "$scratch/h.c" "$scratch/h.cpp"
  "$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${cflags[@]}" -c "$scratch/h.c" -o /dev/null
  for std in c++11 c++20; do
    "$cxx" -std=$std -Wall -Wextra -pedantic -Werror "${cflags[@]}" -c "$scratch/h.cpp" -o /dev/null
  done
done

"$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${extra[@]}" "$here/host.c" -o "$scratch/host" "${flags[@]}"
"$resgen" "$scratch/model.rsc" >/dev/null
LD_LIBRARY_PATH=$libdir "$scratch/host" "$scratch/model.rsc"
echo "installed $(echo "$headers" | wc -l) headers, the library and its pkg-config file; the host printed a page"
