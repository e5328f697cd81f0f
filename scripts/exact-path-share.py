#!/usr/bin/env python3
"""exact-path-share.py KIND COUNT < GCOV_JSON: one row of scripts/exact-path-share.sh's table.
Reads gcov's JSON for core/exact_rounding.cpp after COUNT samples of KIND and prints how often
each out-of-line path ran, with its share of the channels blended (three per sample) or of the
samples shaded.
"""
import json
import sys

# Each path by the out-of-line function that every call of it goes through, and how many
# times one sample can take it (once per channel for the blends).
PATHS = (("RoundedBlendBits", 3), ("ExactBlendOfSharesBits", 3), ("RoundedQuotientBits", 1),
         ("ExactQuotientBits", 1))


def calls_by_function(lines):
    """Calls of each function, by its plain name (no namespace, no parameters)."""
    calls = {}
    for line in lines:
        for unit in json.loads(line)["files"]:
            for function in unit["functions"]:
                name = function["demangled_name"].replace("(anonymous namespace)::", "")
                name = name.split("(")[0].split("::")[-1]
                calls[name] = calls.get(name, 0) + function["execution_count"]
    return calls


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: exact-path-share.py KIND COUNT < GCOV_JSON")
    kind, count = sys.argv[1], int(sys.argv[2])
    calls = calls_by_function(sys.stdin)
    cells = ["%d (%.3g %%)" % (calls.get(name, 0), 100.0 * calls.get(name, 0) / (count * per))
             for name, per in PATHS]
    print("| %s | %d | %s |" % (kind, count, " | ".join(cells)))


if __name__ == "__main__":
    main()
