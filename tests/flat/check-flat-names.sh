#!/bin/sh
# Checks the flat names that a built library exports against the list of every flat name and the public headers.
#   check-flat-names.sh <library> <names list> <umbrella header> <family header>...
# Fails when
#   - a name of a built family is not exported, or not as its kind (functions as text, registers as data);
#   - a flat name is exported with C++ mangling (a flat function defined without C linkage);
#   - the library exports an unmangled name that the list does not hold (a misspelt flat name);
#   - a header declares a flat name that the list does not hold, or that the library does not export;
#   - the umbrella header does not include a family header.
# The names of families not yet built are only counted, as still to come.
set -e
library="$1"; names="$2"; umbrella="$3"
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

nm -D --defined-only --format=posix "$library" > "$work/symbols"
awk '$1 ~ /^_Z/ { print $1 }' "$work/symbols" | c++filt > "$work/demangled"
for family in "$@"; do
    grep -q "^#include \"kq/flat/$(basename "$family")\"" "$umbrella" ||
        { echo "$umbrella does not include $family"; exit 1; }
done
# Every declaration in a header is one line that starts with KQ_FLAT_API; the name is the identifier before the
# parameter list, or before the array size or semicolon for a register.
awk '/^KQ_FLAT_API/ {
        line = $0
        if (match(line, /[A-Za-z_][A-Za-z0-9_]*[ ]*\(/))
            name = substr(line, RSTART, RLENGTH)
        else if (match(line, /[A-Za-z_][A-Za-z0-9_]*[ ]*(\[[0-9]*\])?[ ]*;/))
            name = substr(line, RSTART, RLENGTH)
        sub(/\[.*/, "", name)
        gsub(/[ (;]/, "", name)
        print name
    }' "$umbrella" "$@" > "$work/declared"

awk '
    FNR == 1 { input = FILENAME == ARGV[1] ? 1 : FILENAME == ARGV[2] ? 2 : FILENAME == ARGV[3] ? 3 : 4 }
    input == 1 && /^[ ]*(#|$)/ { next }
    input == 1 && $1 == "built" { for (i = 2; i <= NF; i++) built[$i] = 1; next }
    input == 1 {
        if (NF != 2 || ($2 in family)) { print "names list, line " FNR ": malformed or repeated: " $0; failed = 1; next }
        family[$2] = $1; total[$1]++; order[++count] = $2
        next
    }
    input == 2 { type[$1] = $2; next }
    input == 3 {
        # A global (or KQ::) function whose name is a flat name: declared without extern "C".
        if (match($0, /^(KQ::)?[A-Za-z_][A-Za-z0-9_]*\(/)) {
            name = substr($0, 1, RLENGTH - 1); sub(/^KQ::/, "", name)
            if (name in family) { print "exported with C++ mangling: " $0; failed = 1 }
        }
        next
    }
    input == 4 {
        if (!($1 in family)) { print "declared in the header but not in the names list: " $1; failed = 1 }
        else if (!($1 in type)) { print "declared in the header but not exported: " $1; failed = 1 }
        next
    }
    END {
        for (f in built) if (!(f in total)) { print "built family with no names: " f; failed = 1 }
        for (i = 1; i <= count; i++) {
            name = order[i]; f = family[name]
            register = name ~ /^[gp][A-Z]/
            if (name in type) {
                exported[f]++
                if (register && type[name] !~ /^[BD]$/) { print "register not exported as data: " name " (" type[name] ")"; failed = 1 }
                if (!register && type[name] != "T") { print "function not exported as text: " name " (" type[name] ")"; failed = 1 }
            } else if (f in built) {
                print "missing: " name " (" f ")"; failed = 1
            }
        }
        for (name in type) {
            if (name !~ /^_/ && !(name in family)) { print "exported unmangled but not a flat name: " name; failed = 1 }
        }
        for (i = 1; i <= count; i++) {
            f = family[order[i]]
            if (f in reported) continue
            reported[f] = 1
            printf "%-9s %3d of %3d exported%s\n", f, exported[f] + 0, total[f], (f in built) ? "" : ", still to come"
        }
        exit failed
    }
' "$names" "$work/symbols" "$work/demangled" "$work/declared" || { echo "$library: flat names do not match"; exit 1; }
echo "$library: flat names match"
