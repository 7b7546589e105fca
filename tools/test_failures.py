#!/usr/bin/env python3
"""Prints each failed test of a CTest JUnit report, the lines that say why
first, then the end of its output.

    test_failures.py REPORT.xml
"""
import re
import sys
import xml.etree.ElementTree as ET

CAUSE = re.compile(r"FAIL|[Ee]rror|Sanitizer|Assertion|Loc: \[|Timeout|timed out|Segmentation")
NOISE = re.compile(r"^_XSERVTrans|server already running|^QStandardPaths: ")


def failed(case):
    return (case.find("failure") is not None or case.find("error") is not None
            or case.get("status") in ("fail", "failed"))


def main(report):
    cases = [c for c in ET.parse(report).getroot().iter("testcase") if failed(c)]
    for case in cases:
        output = case.findtext("system-out") or ""
        lines = [l for l in output.splitlines() if l.strip() and not NOISE.search(l)]
        causes = [l for l in lines if CAUSE.search(l)][:15]
        rest = [l for l in lines if l not in causes][-30:]
        print(f"  FAILED {case.get('name')} ({float(case.get('time') or 0):.1f} s)")
        for line in causes:
            print(f"      {line}")
        if rest:
            print("      --- the end of its output:")
            for line in rest:
                print(f"      {line}")
    if not cases:
        print("  (no failed test in the report: see the whole output)")


if __name__ == "__main__":
    main(sys.argv[1])
