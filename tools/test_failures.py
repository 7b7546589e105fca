#!/usr/bin/env python3
"""Prints each failed test of a CTest JUnit report, the lines that say why
first, then the end of its output; with CTest's log, how it ended too (a
timeout leaves no output).

    test_failures.py REPORT.xml [CTEST.log]
"""
import re
import sys
import xml.etree.ElementTree as ET

CAUSE = re.compile(r"FAIL|[Ee]rror|Sanitizer|Assertion|Loc: \[|Timeout|timed out|Segmentation")
NOISE = re.compile(r"^_XSERVTrans|server already running|^QStandardPaths: ")


def failed(case):
    return (case.find("failure") is not None or case.find("error") is not None
            or case.get("status") in ("fail", "failed"))


def endings(log):
    found = {}
    if log:
        for line in open(log, errors="replace"):
            m = re.search(r"Test +#\d+: (\S+) \.*\s*\*+(\w[^0-9]*?)\s+[0-9.]+ sec", line)
            if m:
                found[m.group(1)] = m.group(2).strip()
    return found


def main(report, log=None):
    ended = endings(log)
    cases = [c for c in ET.parse(report).getroot().iter("testcase") if failed(c)]
    for case in cases:
        output = case.findtext("system-out") or ""
        lines = [l for l in output.splitlines() if l.strip() and not NOISE.search(l)]
        causes = [l for l in lines if CAUSE.search(l)][:15]
        rest = [l for l in lines if l not in causes][-30:]
        how = ended.get(case.get("name"), "Failed")
        print(f"  {how.upper()} {case.get('name')} ({float(case.get('time') or 0):.1f} s)")
        if not lines:
            print("      (it printed nothing)")
        for line in causes:
            print(f"      {line}")
        if rest:
            print("      --- the end of its output:")
            for line in rest:
                print(f"      {line}")
    if not cases:
        print("  (no failed test in the report: see the whole output)")


if __name__ == "__main__":
    main(*sys.argv[1:3])
