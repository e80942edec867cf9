#!/usr/bin/env bash
# The tool server's folder serves the tool server alone, and the shared text search
# below it and asking depends on neither: each include that crosses the line is named.
set -u
src="$1/src"
status=0
report() {
    while IFS= read -r line; do
        echo "$2: $line"
        status=1
    done <<< "$1"
}
outside=$(grep -rn --include='*.h' --include='*.cpp' '#include "mcp/' "$src" | grep -v "^$src/mcp/")
[ -n "$outside" ] && report "$outside" "includes the tool server's folder"
search=$(grep -rn --include='*.h' --include='*.cpp' '#include "' "$src/search" | grep -v '#include "search/')
[ -n "$search" ] && report "$search" "the text search includes a folder above it"
linked=$(grep -rln 'orlatch_mcp\b' "$src" --include=CMakeLists.txt | grep -v "^$src/mcp/")
[ -n "$linked" ] && report "$linked" "links the tool server's library"
exit $status
