#!/bin/sh
# Builds TARGET, a break of the layers, and passes only when the build
# refuses it with EXPECTED in its output: a build that succeeds, or fails for
# another reason, is a fault.
#
#   expect_refused.sh BUILD_DIR TARGET EXPECTED
set -u
build=$1
target=$2
expected=$3
output=$(cmake --build "$build" --target "$target" 2>&1)
status=$?
if [ "$status" -eq 0 ]; then
    echo "FAIL: $target built: the layers let it through"
    exit 1
fi
if ! printf '%s\n' "$output" | grep -F -q -- "$expected"; then
    printf '%s\n' "$output"
    echo "FAIL: $target failed, but not with \"$expected\" (its output above)"
    exit 1
fi
printf '%s\n' "$output" | grep -F -- "$expected" | head -n 1
echo "PASS: $target refused: $expected"
