#!/usr/bin/python3
"""Samples where a CTest run's CPU time goes, test by test.

Every half second this reads the CPU time of each process allowed on CORES only (the run's
own, pinned there with taskset; other runs on the machine are left out) and names its test:
the program CTest started above it (its --gtest_filter), or for a process that left its
parent (a daemon), the test whose desktop (ORLATCH_TEST_DESKTOP, which every process a test
starts inherits) it has. Each process counts with its latest figure. Processes that live
less than a sample apart are missed: compare the sum with the run's own CPU time.

  python3 bench/test_cpu_sampler.py OUT.tsv 0-1 &   # then the pinned ctest; SIGTERM after
"""
import os
import signal
import sys
import time

TICK = os.sysconf("SC_CLK_TCK")
out_path, cores = sys.argv[1], sys.argv[2]
seen = {}      # (pid, start time) -> [test, cpu seconds, comm]
desktops = {}  # desktop -> test
running = True


def stop(*_):
    global running
    running = False


signal.signal(signal.SIGTERM, stop)
signal.signal(signal.SIGINT, stop)


def stat_of(pid):
    with open("/proc/%d/stat" % pid, "rb") as f:
        stat = f.read()
    comm = stat[stat.index(b"(") + 1:stat.rindex(b")")].decode(errors="replace")
    return comm, stat[stat.rindex(b")") + 2:].split()


def test_above(pid):
    """The --gtest_filter of the ancestor whose parent is ctest."""
    for _ in range(30):
        comm, rest = stat_of(pid)
        ppid = int(rest[1])
        if ppid <= 1:
            return None
        if stat_of(ppid)[0] == "ctest":
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                args = f.read().split(b"\0")
            return next((a[len(b"--gtest_filter="):].decode(errors="replace") for a in args
                         if a.startswith(b"--gtest_filter=")), comm)
        pid = ppid
    return None


def sample():
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        try:
            comm, rest = stat_of(pid)
            cpu = (int(rest[11]) + int(rest[12])) / TICK
            key = (pid, int(rest[19]))
            if key in seen:
                seen[key][1] = cpu
                continue
            with open("/proc/%d/status" % pid) as f:
                allowed = next((l.split()[1] for l in f if l.startswith("Cpus_allowed_list:")), "")
            if allowed != cores or comm == "ctest":
                continue
            with open("/proc/%d/environ" % pid, "rb") as f:
                env = f.read().split(b"\0")
            desktop = next((e[21:] for e in env if e.startswith(b"ORLATCH_TEST_DESKTOP=")), None)
            test = test_above(pid)
            if test is not None and desktop is not None:
                desktops.setdefault(desktop, test)
            if test is None:
                test = desktops.get(desktop, "?" + comm)
            seen[key] = [test, cpu, comm]
        except (OSError, ValueError, IndexError):
            continue


while running:
    sample()
    time.sleep(0.5)

per_test = {}
for test, cpu, comm in seen.values():
    entry = per_test.setdefault(test, [0.0, {}])
    entry[0] += cpu
    entry[1][comm] = entry[1].get(comm, 0.0) + cpu
with open(out_path, "w") as f:
    for test, (cpu, comms) in sorted(per_test.items(), key=lambda t: -t[1][0]):
        parts = sorted(comms.items(), key=lambda t: -t[1])[:4]
        f.write("%.1f\t%s\t%s\n" % (cpu, test, " ".join("%s=%.1f" % p for p in parts)))
