#!/bin/sh
# The contract kit against the core alone (tavrin_core_alone: the core and
# its plain exported calls, no simulated router): what the core defines must
# meet the kit, and the only lines that fail are the ones of calls it lacks.
# Run in a sandbox.
#   kit_core_alone.sh CORE_ALONE_LIB -- KIT_COMMAND...
set -eu
library=$1
shift 2

fail=0
say() { echo "core alone: $*" >&2; fail=1; }

defined=$(readelf --dyn-syms -W "$library" | awk '$7 != "UND" && $8 != "" { sub(/@.*/, "", $8); print $8 }')
[ -n "$defined" ] || { echo "core alone: $library defines no symbol" >&2; exit 1; }
ours() { printf '%s\n' "$defined" | grep -qx "$1"; }

report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
"$@" >"$report" || status=$?
summary=$(tail -n 1 "$report")
case "$summary" in
*" passed, "*" failed, "*" not reachable") ;;
*)
    cat "$report"
    echo "core alone: the kit's report has no closing line (status $status)" >&2
    exit 1
    ;;
esac

# A failed line is one that finds calls missing, none of them the core's; a
# line left unchecked for a missing call names none of the core's either.
while IFS= read -r line; do
    case "$line" in
    FAIL*"exports what the deliverables import:"*" -- missing: "*)
        missing=${line#* -- missing: }
        missing=${missing%% (*}
        for call in $missing; do
            if ours "$call"; then
                say "the kit finds $call missing, which the core defines: $line"
            fi
        done
        ;;
    FAIL*) say "a line of the core failed: $line" ;;
    "NOT REACHABLE"*"the library has no "*)
        missing=${line#*the library has no }
        for call in $missing; do
            if ours "$call"; then
                say "a line is left unchecked for $call, which the core defines: $line"
            fi
        done
        ;;
    esac
done <"$report"
passed=$(grep -c '^PASS' "$report" || true)
[ "$passed" -gt 0 ] || say "no line passed"
[ "$fail" -eq 0 ] || cat "$report" >&2
[ "$fail" -eq 0 ] && echo "core alone: $passed lines of the core passed; only calls it lacks failed ($summary)"
exit "$fail"
