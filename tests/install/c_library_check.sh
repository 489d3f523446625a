#!/bin/sh
# Checks what installed deliverables import from the C library against the
# README's floor: every function must be in its list, and a glibc symbol of a
# listed function may be no newer than the glibc it names.
#   c_library_check.sh README LINK_ONLY_LIBTAVRIN FILE...
# Imports that are not the C library's are left out: weak ones (optional),
# the platform's (whatever the link-only libtavrin.so defines), another
# library's versioned symbols (libnl), a sanitizer's runtime, and the entry
# that the C library's own start file calls (__libc_start_main; uClibc-ng's
# __uClibc_main). The C library's own names for a listed function count as
# that function: __errno_location as errno, glibc's large-file (fopen64) and
# C99 scanf (__isoc99_sscanf) names, musl's 64-bit time names on 32-bit
# targets (__time64, __select_time64); their versions follow the C library
# built against, not the code.
set -eu
readme=$1
platform=$2
shift 2

fail=0
say() { echo "c library check: $*" >&2; fail=1; }

# The list: the indented block after the sentence that introduces it; the
# floor: the first "glibc N.N" after that sentence.
marker='^The deliverables call these C library functions'
list=$(awk -v marker="$marker" '$0 ~ marker { on = 1; next }
            on && /^    / { print; block = 1; next }
            block && NF { exit }' "$readme" | tr -s ' ' '\n' | sed '/^$/d' | sort -u)
floor=$(awk -v marker="$marker" '$0 ~ marker { on = 1 }
             on && match($0, /glibc [0-9]+\.[0-9]+/) { print substr($0, RSTART + 6, RLENGTH - 6); exit }' "$readme")
[ -n "$list" ] || { echo "c library check: no function list in $readme" >&2; exit 1; }
[ -n "$floor" ] || { echo "c library check: no glibc floor in $readme" >&2; exit 1; }

listed() { printf '%s\n' "$list" | grep -qx "$1"; }
# 1 when glibc version $1 is newer than $2 (both N.N or N.N.N).
newer() {
    [ "$(printf '%s\n%s\n' "$1" "$2" | sort -t. -k1,1n -k2,2n -k3,3n | tail -n 1)" = "$1" ] && [ "$1" != "$2" ]
}

defined=$(readelf --dyn-syms -W "$platform" | awk '$7 != "UND" && $8 != "" { sub(/@.*/, "", $8); print $8 }')

for file in "$@"; do
    imports=$(readelf --dyn-syms -W "$file" | awk '$7 == "UND" && $8 != "" && $5 != "WEAK" { print $8 }')
    for symbol in $imports; do
        name=${symbol%%@*}
        version=""
        case "$symbol" in *@*) version=${symbol#*@} version=${version#@} ;; esac
        case "$version" in "" | GLIBC_*) ;; *) continue ;; esac
        case "$name" in __asan_* | __ubsan_* | __lsan_* | __sanitizer_* | __libc_start_main | __uClibc_main) continue ;; esac
        if printf '%s\n' "$defined" | grep -qx "$name"; then
            continue
        fi
        function=$name
        case "$name" in
        __errno_location) function=errno ;;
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
