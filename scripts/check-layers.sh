#!/usr/bin/env bash
# The folders stand in floors: a file includes its own folder and the floors
# below it, a sibling feature's logic but never its ui/, and logic outside
# ui/ includes no ui/ at all. Nothing includes the application on top.
# Prints each include that breaks this and exits 1 if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
floor() {
    case "$1" in
    base) echo 0 ;;
    comms) echo 1 ;;
    controls | extras) echo 2 ;;
    sessions | terminal | transfer | script | cmdline | macros | automation) echo 3 ;;
    tools) echo 4 ;;
    app) echo 5 ;;
    *) echo "" ;;
    esac
}
bad=0
while IFS=: read -r file line text; do
    target=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$text")
    from=${file%%/*}
    to=${target%%/*}
    from_floor=$(floor "$from")
    to_floor=$(floor "$to")
    [ -n "$from_floor" ] && [ -n "$to_floor" ] || continue
    why=""
    if [ "$from" != "$to" ]; then
        if [ "$to_floor" -gt "$from_floor" ]; then
            why="$to/ stands above $from/"
        elif [ "$to_floor" -eq "$from_floor" ] && [[ "$target" == */ui/* ]]; then
            why="a sibling's ui/"
        fi
    fi
    if [ -z "$why" ] && [[ "$file" != */ui/* ]] && [[ "$target" == */ui/* ]] && [ "$from" != app ] && [ "$from" != tools ]; then
        why="logic outside ui/ includes widgets"
    fi
    if [ -n "$why" ]; then
        echo "$file:$line: $target ($why)"
        bad=1
    fi
done < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | xargs grep -n -H -E '^#include "[a-z_]+/' || true)
if [ "$bad" -ne 0 ]; then
    echo "check-layers: includes that break the floors (see above)" >&2
    exit 1
fi
echo "check-layers: every include stays on its floor or goes down"
