#!/usr/bin/env python3
"""Compares two builds' in-process benchmarks from Google Benchmark's JSON
output, one file per run of a build, the runs of both interleaved.

Prints per benchmark the median of each build, the ratio new / base, the
benchmarks only one build has, and the goals against the base with "met" or
"NOT met".

Usage: bench-compare.py TITLE --base FILE... --new FILE...
"""

import argparse
import json
import re
import statistics
import sys

# How a benchmark is run, not what it measures: left out of its name so that
# builds that time it differently still pair up.
RUN_SUFFIX = re.compile(r"/(real_time|manual_time|process_time|iterations:\d+|"
                        r"repeats:\d+|min_time:[^/]+|min_warmup_time:[^/]+)$")

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

SLOWER_LIMIT = 1.10
HALVED = ("Zoom/8190", "Pan/8190")
HALVED_LIMIT = 0.5


def plain_name(name):
    while True:
        shorter = RUN_SUFFIX.sub("", name)
        if shorter == name:
            return name
        name = shorter


def times(files):
    """Milliseconds of every measurement by benchmark, over all files, in
    the order the benchmarks first ran."""
    measured = {}
    for path in files:
        with open(path, encoding="utf-8") as file:
            report = json.load(file)
        for run in report.get("benchmarks", []):
            # Aggregates repeat what their runs say; failed runs have no time.
            if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
                continue
            name = plain_name(run.get("run_name", run["name"]))
            ms = run["real_time"] * TO_MS[run.get("time_unit", "ns")]
            measured.setdefault(name, []).append(ms)
    return measured


def goal_line(text, ratio, limit, extra=""):
    verdict = "met" if ratio <= limit else "NOT met"
    return f"  {text:<40} = {ratio:6.2f}  (<= {limit:g})  {verdict}{extra}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("title")
    parser.add_argument("--base", nargs="+", required=True)
    parser.add_argument("--new", nargs="+", required=True)
    args = parser.parse_args()

    base = times(args.base)
    new = times(args.new)
    both = [name for name in new if name in base]
    width = max([len(name) for name in both] + [len("benchmark")])

    print(f"\nSide by side, {args.title}: medians of {len(args.base)} base and "
          f"{len(args.new)} new runs, interleaved")
    print(f"  {'benchmark':<{width}} {'base':>11} {'new':>11} {'new/base':>9}")
    ratios = {}
    for name in both:
        base_ms = statistics.median(base[name])
        new_ms = statistics.median(new[name])
        ratio = new_ms / base_ms if base_ms > 0 else float("inf")
        ratios[name] = ratio
        print(f"  {name:<{width}} {base_ms:8.3f} ms {new_ms:8.3f} ms {ratio:9.2f}")
    only_base = [name for name in base if name not in new]
    only_new = [name for name in new if name not in base]
    print(f"  only in base: {', '.join(only_base) if only_base else 'none'}")
    print(f"  only in new:  {', '.join(only_new) if only_new else 'none'}")

    print(f"\nGoals against the base, {args.title}:")
    if ratios:
        worst = max(ratios, key=ratios.get)
        slower = [name for name in both if ratios[name] > SLOWER_LIMIT]
        print(goal_line("no benchmark slower by more than 10 %", ratios[worst], SLOWER_LIMIT,
                        f"  (slowest: {worst})"))
        if slower:
            print(f"  {'':<40}   slower by more: {', '.join(slower)}")
    else:
        print(f"  {'no benchmark slower by more than 10 %':<40} no benchmark in both")
    for name in HALVED:
        text = f"{name.replace('/', '(')}) new / base"
        if name in ratios:
            print(goal_line(text, ratios[name], HALVED_LIMIT))
        else:
            print(f"  {text:<40} not measured in both")
    return 0


if __name__ == "__main__":
    sys.exit(main())
