#!/usr/bin/env bash
# Checks the shared library as the host sees it: the soname, and that every
# exported symbol is a plain C name (no C++ mangling leaks out).
set -euo pipefail
lib="$1"
soname=$(readelf -d "$lib" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
if [ "$soname" != "libTavir_KV_M5800.so.1" ]; then
  echo "wrong soname: '$soname'"; exit 1
fi
mangled=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -E '^_Z' || true)
if [ -n "$mangled" ]; then
  echo "C++ symbols exported:"; echo "$mangled" | head -20; exit 1
fi
echo "soname $soname; $(nm -D --defined-only "$lib" | wc -l) exported symbols, none mangled"
