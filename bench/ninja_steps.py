#!/usr/bin/env python3
"""A build's step time by kind, from its Ninja log: python3 bench/ninja_steps.py <build dir> [top N].

Each step once (the last run of its first output). Step time is Ninja's wall time per step, so
on loaded cores it is more than the CPU time; compare kinds within one log, or two logs made
side by side."""
import collections
import os
import re
import sys


def steps(build):
    edges = {}
    for line in open(os.path.join(build, '.ninja_log')):
        if line.startswith('#'):
            continue
        start, end, _, out, command = line.rstrip('\n').split('\t')
        edges.setdefault((start, end, command), out)
    last = {}
    for (start, end, _), out in edges.items():
        last[out] = int(end) - int(start)
    return last


def batch_kind(build, out):
    try:
        text = open(os.path.join(build, out[:-2])).read()
    except OSError:
        return 'batches'
    if '/.rcc/qmlcache/' in text:
        return 'QML cache batches (qmlcachegen C++)'
    return 'batches'


def kind(build, out):
    if out.endswith('.gch') or out.endswith('.pch'):
        return 'precompiled headers'
    if out.endswith('mocs_compilation.cpp.o'):
        return 'moc files'
    if out.endswith('/timestamp') or out.endswith('mocs_compilation.cpp'):
        return 'AUTOMOC steps'
    if re.search(r'CMakeFiles/[^/]*(plugin_init|plugin|_qmlcache)\.dir/Unity/', out):
        return "QML modules' plugin, import, cache loader"
    if '/Unity/' in out or re.search(r'_own_\d+\.cpp\.o$', out):
        return batch_kind(build, out)
    if '/.rcc/qmlcache/' in out and out.endswith('.cpp'):
        return 'qmlcachegen runs'
    if 'qrc_' in out and out.endswith('.o'):
        return 'resource files'
    if out.endswith('.o'):
        return 'files compiled alone'
    if out.endswith('.a'):
        return 'static libraries'
    if out.startswith(('bin/', 'fuzz/')) or out.endswith('.so'):
        return 'program links'
    return 'other generators'


def main():
    build = sys.argv[1]
    last = steps(build)
    total = collections.defaultdict(lambda: [0, 0])
    for out, ms in last.items():
        side = 'tests' if out.startswith('tests/') or re.match(r'bin/.*[Tt]est', out) else 'product'
        entry = total[(side, kind(build, out))]
        entry[0] += ms
        entry[1] += 1
    whole = sum(ms for ms, _ in total.values())
    print(f'{whole / 1000:.0f} s of step time, {len(last)} steps')
    for (side, name), (ms, n) in sorted(total.items(), key=lambda item: -item[1][0]):
        print(f'{side:8} {name:42} {ms / 1000:8.1f} s {100 * ms / whole:5.1f} % {n:5d} steps')
    if len(sys.argv) > 2:
        for out, ms in sorted(last.items(), key=lambda item: -item[1])[:int(sys.argv[2])]:
            print(f'{ms / 1000:7.1f} s {out}')


if __name__ == '__main__':
    main()
