#!/bin/sh
# Runs the clazy static analyser over the program's own sources, JOBS files at a time, and fails
# on any finding. Usage: clazy.sh BUILD_DIR [JOBS]. BUILD_DIR must have been configured with
# CMAKE_EXPORT_COMPILE_COMMANDS=ON and built (the analyser reads the generated moc headers).
#
# The checks: clazy's level 0 and level 1 (misuse of Qt's API that is a fault or a needless cost:
# detaching temporaries, signals that cannot connect, lambdas connected without a context,
# missing references in range loops, mixed const and non-const iterators, unused non-trivial
# variables, ...) except non-pod-global-static: the program's fixed texts are deliberately
# namespace-scope QString constants, made once at start-up.
# Tests, benchmarks and fuzz targets are not analysed: they are built by the same compiler with
# the same warnings, and the analyser's time is better spent on what users run.
set -eu
build=$1
jobs=${2:-2}
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$build" && pwd)
checks=level0,level1,no-non-pod-global-static
db=$build/compile_commands.json
[ -f "$db" ] || { echo "clazy.sh: $db missing (configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)" >&2; exit 2; }

files=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$db" | sort -u |
        grep "^$src/" | grep -v "^$build/" | grep -v -e '/tests/' -e '/bench/' -e '/fuzz/' \
             -e '_autogen/' || true)
[ -n "$files" ] || { echo "clazy.sh: no sources found in $db" >&2; exit 2; }

log=$build/clazy.log
echo "$files" | xargs -P "$jobs" -n 4 clazy-standalone -p "$build" --checks="$checks" \
    --ignore-dirs="^($build|/usr)/.*" >"$log" 2>&1 || true
if grep -q 'warning:\|error:' "$log"; then
    grep -A3 'warning:\|error:' "$log"
    echo "clazy: findings above (checks: $checks)" >&2
    exit 1
fi
echo "clazy: $(echo "$files" | wc -l) files, no findings"
