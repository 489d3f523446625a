#!/bin/sh
# Installs the build into a staging root as an integrator does, checks the
# files, and builds a C program against the staged header and library
# through pkg-config.
#   install_test.sh BUILD_DIR SOURCE_DIR C_COMPILER STAGE_DIR
# It runs outside the sandbox (an install writes its manifest into the build
# tree) and writes only below STAGE_DIR, its temporary files included.
set -eu
build=$1
source=$2
cc=$3
stage=$4
rm -rf "$stage"
mkdir -p "$stage/tmp"
export TMPDIR="$stage/tmp"

fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR=$stage cmake --install "$build" --prefix /usr --component orvane >/dev/null
for f in usr/sbin/orvane usr/lib/libassist.so.1 usr/lib/libassist.so usr/include/assist.h \
    usr/lib/pkgconfig/libassist.pc usr/share/orvane/examples/orvane.init; do
    [ -e "$stage/$f" ] || fail "the orvane component lacks $f"
done
for f in usr/lib/libtavrin.so usr/bin/tavrin usr/bin/assist; do
    [ ! -e "$stage/$f" ] || fail "the orvane component holds $f, which belongs to the host component"
done
readelf -d "$stage/usr/lib/libassist.so.1" | grep -q 'SONAME.*\[libassist\.so\.1\]' ||
    fail "libassist.so.1 does not carry the SONAME libassist.so.1"

# The host platform library comes from its own component, as the maker's
# library would come from the router's SDK.
DESTDIR=$stage cmake --install "$build" --prefix /usr --component host >/dev/null
[ -e "$stage/usr/lib/libtavrin.so" ] || fail "the host component lacks usr/lib/libtavrin.so"

export PKG_CONFIG_SYSROOT_DIR="$stage" PKG_CONFIG_LIBDIR="$stage/usr/lib/pkgconfig"
unset PKG_CONFIG_PATH
flags=$(pkg-config --cflags --libs libassist) || fail "pkg-config does not know libassist"
case "$flags" in
*"-I$stage/usr/include"*) ;;
*) fail "pkg-config gives no staged include directory: $flags" ;;
esac
# shellcheck disable=SC2086
"$cc" -std=c11 -Wall -Werror -o "$stage/uses_assist" "$source/tests/install/uses_assist.c" $flags \
    -Wl,-rpath-link,"$stage/usr/lib" || fail "the C program does not build against the staged files"
readelf -d "$stage/uses_assist" | grep -q 'NEEDED.*\[libassist\.so\.1\]' ||
    fail "the program does not depend on libassist.so.1"
echo "install test: ok"
