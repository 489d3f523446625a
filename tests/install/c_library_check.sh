#!/bin/sh
# Checks what installed deliverables import from the C library against the
# README's floor: every function must be in its list, and a glibc symbol of a
# listed function may be no newer than the glibc it names.
#   c_library_check.sh [--also SENTENCE] README LINK_ONLY_LIBTAVRIN FILE...
# --also: the README's second list, introduced by the sentence starting
# SENTENCE, counts too, and its own glibc floor when that is newer (the
# stock-Linux platform library's).
# Imports that are not the C library's are left out: weak ones (optional),
# the platform's (whatever the link-only libtavrin.so defines), another
# library's versioned symbols (libnl), a sanitizer's runtime, and the entry
# that the C library's own start file calls (__libc_start_main; uClibc-ng's
# __uClibc_main) and the loader's entry for thread-local storage
# (__tls_get_addr). The C library's own names for a listed function count as
# that function: __errno_location as errno, __environ as environ, glibc's
# large-file (fopen64) and C99 scanf (__isoc99_sscanf) names, musl's 64-bit time names on 32-bit
# targets (__time64, __select_time64); their versions follow the C library
# built against, not the code.
set -eu
also=""
if [ "${1:-}" = --also ]; then
    also=$2
    shift 2
fi
readme=$1
platform=$2
shift 2

fail=0
say() { echo "c library check: $*" >&2; fail=1; }

# The list: the indented block after the sentence that introduces it; the
# floor: the first "glibc N.N" after that sentence.
block_after() {
    awk -v marker="$1" '$0 ~ marker { on = 1; next }
            on && /^    / { print; block = 1; next }
            block && NF { exit }' "$readme" | tr -s ' ' '\n' | sed '/^$/d'
}
floor_after() {
    awk -v marker="$1" '$0 ~ marker { on = 1 }
             on && match($0, /glibc [0-9]+\.[0-9]+/) { print substr($0, RSTART + 6, RLENGTH - 6); exit }' "$readme"
}
marker='^The deliverables call these C library functions'
list=$(block_after "$marker" | sort -u)
floor=$(floor_after "$marker")
[ -n "$list" ] || { echo "c library check: no function list in $readme" >&2; exit 1; }
[ -n "$floor" ] || { echo "c library check: no glibc floor in $readme" >&2; exit 1; }

listed() { printf '%s\n' "$list" | grep -qx "$1"; }
# 1 when glibc version $1 is newer than $2 (both N.N or N.N.N).
newer() {
    [ "$(printf '%s\n%s\n' "$1" "$2" | sort -t. -k1,1n -k2,2n -k3,3n | tail -n 1)" = "$1" ] && [ "$1" != "$2" ]
}
if [ -n "$also" ]; then
    more=$(block_after "^$also")
    more_floor=$(floor_after "^$also")
    [ -n "$more" ] || { echo "c library check: no function list after \"$also\" in $readme" >&2; exit 1; }
    [ -n "$more_floor" ] || { echo "c library check: no glibc floor after \"$also\" in $readme" >&2; exit 1; }
    list=$(printf '%s\n%s\n' "$list" "$more" | sort -u)
    if newer "$more_floor" "$floor"; then floor=$more_floor; fi
fi

defined=$(readelf --dyn-syms -W "$platform" | awk '$7 != "UND" && $8 != "" { sub(/@.*/, "", $8); print $8 }')

for file in "$@"; do
    imports=$(readelf --dyn-syms -W "$file" | awk '$7 == "UND" && $8 != "" && $5 != "WEAK" { print $8 }')
    for symbol in $imports; do
        name=${symbol%%@*}
        version=""
        case "$symbol" in *@*) version=${symbol#*@} version=${version#@} ;; esac
        case "$version" in "" | GLIBC_*) ;; *) continue ;; esac
        case "$name" in __asan_* | __ubsan_* | __lsan_* | __sanitizer_* | __libc_start_main | __uClibc_main | __tls_get_addr) continue ;; esac
        if printf '%s\n' "$defined" | grep -qx "$name"; then
            continue
        fi
        function=$name
        case "$name" in
        __errno_location) function=errno ;;
        __environ) function=environ ;;
        __isoc99_*) function=${name#__isoc99_} ;;
        __*_time64) function=${name#__} function=${function%_time64} ;;
        __*64_r) function=${name#__} function=${function%64_r}_r ;;
        __*64) function=${name#__} function=${function%64} ;;
        *64) listed "$name" || function=${name%64} ;;
        esac
        if ! listed "$function"; then
            as=""
            [ "$function" = "$name" ] || as=" (as $name)"
            say "$file imports $function$as, which the README's list of C library functions lacks ($symbol)"
            continue
        fi
        if [ "$function" = "$name" ] && [ -n "$version" ] &&
            newer "${version#GLIBC_}" "$floor"; then
            say "$file imports $symbol, newer than the README's glibc floor $floor"
        fi
    done
done
[ "$fail" -eq 0 ] && echo "c library check: ok ($# files, glibc floor $floor)"
exit "$fail"
