#!/bin/sh
# Prints CTest's closing line for a total of several CTest runs, worked out
# the way CTest does (rounded, and never 100 % with a failure), so that a
# log ends the way every CTest log does.
#   tools/ctest_summary.sh PASSED FAILED
passed=${1:?} failed=${2:?}
total=$((passed + failed))
if [ "$total" -eq 0 ]; then
    percent=0
else
    percent=$(((passed * 200 + total) / (2 * total)))
    [ "$failed" -gt 0 ] && [ "$percent" -gt 99 ] && percent=99
fi
echo "$percent% tests passed, $failed tests failed out of $total"
