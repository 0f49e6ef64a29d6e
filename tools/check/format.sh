#!/bin/sh
# Every tracked C++ source and header against the repository's .clang-format.
# Usage: format.sh check (fails on any drift, showing it) | format.sh fix (rewrites in place).
set -eu
cd "$(dirname "$0")/../.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
mode=${1:-check}
if [ "$mode" = fix ]; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 "$CLANG_FORMAT" -i
else
    git ls-files -z '*.cpp' '*.h' | xargs -0 "$CLANG_FORMAT" --dry-run --Werror ||
        { echo "format: drift above; run 'make format' to fix" >&2; exit 1; }
fi
