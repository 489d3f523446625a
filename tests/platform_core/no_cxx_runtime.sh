#!/bin/sh
# Checks that shared libraries need no C++ runtime, as a platform library
# for a router whose C library has none must: no NEEDED entry of a C++
# library or of the unwinder (libstdc++, libc++, libsupc++, libgcc_s), and
# no imported symbol of C++ (a mangled name: operator new and delete,
# std::) or of its ABI (__cxa_*, __gxx_personality_*, _Unwind_*) beyond
# the two every C library defines (__cxa_atexit, __cxa_finalize).
#   no_cxx_runtime.sh LIB...
set -eu
[ $# -gt 0 ] || { echo "usage: $0 LIB..." >&2; exit 2; }

fail=0
say() { echo "no C++ runtime: $*" >&2; fail=1; }

for lib in "$@"; do
    if [ ! -f "$lib" ]; then
        say "$lib is missing"
        continue
    fi
    needed=$(readelf -d -W "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p' | tr '\n' ' ')
    needed=${needed% }
    if [ -z "$needed" ]; then
        say "$lib names no library it needs: not a shared library linked against a C library"
        continue
    fi
    for name in $needed; do
        case "$name" in
        libstdc++* | libc++* | libsupc++* | libgcc_s*) say "$lib needs $name" ;;
        esac
    done
    imports=$(readelf --dyn-syms -W "$lib" | awk '$7 == "UND" && $8 != "" { sub(/@.*/, "", $8); print $8 }')
    for symbol in $imports; do
        case "$symbol" in
        __cxa_atexit | __cxa_finalize) ;;
        _Z* | __cxa_* | __gxx_personality* | _Unwind_*) say "$lib imports $symbol, a symbol of the C++ runtime" ;;
        esac
    done
    [ "$fail" -eq 0 ] && echo "no C++ runtime: $lib needs only $needed"
done
exit "$fail"
