#!/bin/sh
# Installs the build as an integrator does and checks what each install
# holds, then links a C program against the staged files with the README's
# pkg-config line and, where it can, runs it.
#   install_test.sh BUILD_DIR SOURCE_DIR STAGE_DIR 'C_COMPILER [FLAGS]' [EMULATOR...]
# Three trees below STAGE_DIR: rootfs (the default install: the router's
# files), sysroot (the default install and the "sdk" component: the build
# machine's staging tree) and maker (the "host" component: our simulated
# platform library standing in for the maker's on the router). The program
# runs with rootfs and maker, in a sandbox, under EMULATOR on a cross build;
# not on a sanitizer build, whose libraries need their runtime first. The
# installed orvane runs too, for --version, on every build.
# It runs outside the sandbox (an install writes its manifest into the build
# tree) and writes only below STAGE_DIR, its temporary files included.
set -eu
build=$1
source=$2
stage=$3
cc=$4
shift 4
rm -rf "$stage"
mkdir -p "$stage/tmp"
export TMPDIR="$stage/tmp"

fail() { echo "install test: $*" >&2; exit 1; }

# The files of a tree, one a line; the library's full version as X.
files() { (cd "$1" && find . ! -type d | sed 's|^\./||; s|libassist\.so\.1\.[0-9.]*$|libassist.so.1.X|' | sort); }

rootfs=$stage/rootfs
DESTDIR=$rootfs cmake --install "$build" --prefix /usr >/dev/null
expected="usr/include/assist.h
usr/lib/libassist.so
usr/lib/libassist.so.1
usr/lib/libassist.so.1.X
usr/lib/pkgconfig/libassist.pc
usr/sbin/orvane
usr/share/orvane/examples/orvane.init"
[ "$(files "$rootfs")" = "$expected" ] ||
    fail "the default install holds other files than the router's; it holds:
$(files "$rootfs")"
readelf -d "$rootfs/usr/lib/libassist.so.1" | grep -q 'SONAME.*\[libassist\.so\.1\]' ||
    fail "libassist.so.1 does not carry the SONAME libassist.so.1"
for f in usr/sbin/orvane usr/lib/libassist.so.1; do
    readelf -S "$rootfs/$f" | grep -q '\.symtab' || fail "$f is installed stripped without --strip"
done

DESTDIR=$stage/stripped cmake --install "$build" --prefix /usr --strip >/dev/null
for f in usr/sbin/orvane usr/lib/libassist.so.1; do
    ! readelf -S "$stage/stripped/$f" | grep -q '\.symtab' || fail "--strip leaves the symbol table in $f"
done

sysroot=$stage/sysroot
DESTDIR=$sysroot cmake --install "$build" --prefix /usr >/dev/null
DESTDIR=$stage/sdk cmake --install "$build" --prefix /usr --component sdk >/dev/null
[ "$(files "$stage/sdk")" = "usr/lib/libtavrin.so" ] ||
    fail "the sdk component holds more or less than usr/lib/libtavrin.so: $(files "$stage/sdk")"
DESTDIR=$sysroot cmake --install "$build" --prefix /usr --component sdk >/dev/null

# Exactly the README's line, with the compiler of this build.
# shellcheck disable=SC2016 # the line as the README shows it, expanded by eval below
line='$CC -o hello hello.c $(pkg-config --cflags --libs libassist)'
grep -qF "$line" "$source/README.md" || fail "the README does not show the line tested here: $line"
cp "$source/tests/install/uses_assist.c" "$stage/hello.c"
(
    cd "$stage"
    export PKG_CONFIG_SYSROOT_DIR="$sysroot" PKG_CONFIG_LIBDIR="$sysroot/usr/lib/pkgconfig" CC="$cc"
    unset PKG_CONFIG_PATH
    eval "$line"
) || fail "the C program does not build against $sysroot with the README's line"
needed=$(readelf -d "$stage/hello" | grep NEEDED)
case "$needed" in *'[libassist.so.1]'*) ;; *) fail "the program does not depend on libassist.so.1" ;; esac
case "$needed" in *libtavrin*) fail "the program depends on libtavrin.so, which it does not call" ;; esac

# Runs a target program in a sandbox, under the emulator when there is one,
# with the libraries of the folders in $1 (a :-list) first; what it printed
# in $out, false when it failed. The emulator may set the target's library
# path itself (-E LD_LIBRARY_PATH=...): ours go in front of its own.
run_target() {
    libs=$1
    shift
    run=""
    for word in $emulator; do
        case "$word" in LD_LIBRARY_PATH=*) word="LD_LIBRARY_PATH=$libs:${word#LD_LIBRARY_PATH=}" libs="" ;; esac
        run="$run '$word'"
    done
    for word in "$@"; do
        run="$run '$word'"
    done
    out=$(eval "LD_LIBRARY_PATH=\$libs \"\$source/scripts/sandbox\" -- $run" 2>&1)
}
emulator="$*"

# The installed daemon loads with its C library and answers --version
# without starting, so without calling the (here link-only) platform library.
run_target "$rootfs/usr/lib:$sysroot/usr/lib" "$rootfs/usr/sbin/orvane" --version ||
    fail "the installed orvane does not run: $out"
case "$out" in "orvane "[0-9]*) ;; *) fail "orvane --version printed something else: $out" ;; esac

# The "linux" component: the platform library for a stock Linux router, the
# programs its init starts before orvane, the daemon's probe, the route
# loader and the example configuration. The library needs the C library
# alone (a sanitizer build's runtime aside).
DESTDIR=$stage/linux cmake --install "$build" --prefix /usr --component linux >/dev/null
expected="usr/lib/libtavrin.so
usr/sbin/ap-timer-service
usr/sbin/orvane-ipc
usr/sbin/orvane-route
usr/sbin/tavrin-lanwatch
usr/sbin/wireless-service
usr/sbin/wisp-service
usr/share/orvane/examples/linux.conf.example"
[ "$(files "$stage/linux")" = "$expected" ] ||
    fail "the linux component holds other files than the stock-Linux platform's; it holds:
$(files "$stage/linux")"
for needed in $(readelf -d "$stage/linux/usr/lib/libtavrin.so" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p'); do
    case "$needed" in
    libc.so* | ld-* | ld.so*) ;; # the C library and its loader
    libasan.so* | libubsan.so*) ;;
    *) fail "the stock-Linux libtavrin.so needs $needed besides the C library" ;;
    esac
done
cmp -s "$source/docs/linux.conf.example" "$stage/linux/usr/share/orvane/examples/linux.conf.example" ||
    fail "the installed linux.conf.example is not docs/linux.conf.example"

DESTDIR=$stage/maker cmake --install "$build" --prefix /usr --component host >/dev/null
if [ ! -e "$stage/maker/usr/lib/libtavrin.so" ]; then
    echo "install test: ok (program built; not run: this build has no platform library to run it with)"
    exit 0
fi
if [ -z "$emulator" ] && readelf -d "$rootfs/usr/lib/libassist.so.1" | grep -q 'NEEDED.*libasan'; then
    echo "install test: ok (program built; not run: a sanitizer build)"
    exit 0
fi
run_target "$rootfs/usr/lib:$stage/maker/usr/lib" "$stage/hello" ||
    fail "the program does not run with the installed files: $out"
case "$out" in
"100 "*"get_ass_led_timer "*) ;;
*) fail "the program printed something else: $out" ;;
esac
echo "install test: ok (program built and run)"
