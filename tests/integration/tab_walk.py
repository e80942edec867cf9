#!/usr/bin/python3
"""Walks the Tab chain of a running app as a screen reader sees it, through
the desktop's accessibility bus (AT-SPI).

Arguments are steps, done in order:
  open NAME    press the showing control named NAME as a screen reader's user
               does, by its Press (or Toggle) action, or, for a control
               without one (a list's row), by giving it the keyboard and
               pressing Return; then wait until it is checked, as the sidebar's
               entry of the page that is open is
  walk         press Tab until a control comes again; print the round as one
               JSON line: [{"role": ..., "name": ..., "checked": ...,
               "problem": ...}, ...], "problem" naming what the control lacks
  read TEXT    wait until a showing node reads TEXT out as its text (its name or
               its text itself); print it as one JSON line: {"role": ...,
               "text": ...}, or null when none does
The app is found on the bus by its name (ORLATCH_A11Y_APP, else "Orlatch");
keys go to its window with xdotool on $DISPLAY.
"""
import json
import os
import subprocess
import sys
import time

import pyatspi

# Each answer may take as long as a window is waited for, as in road.py (libatspi's own
# 0.8 s does not hold on a loaded machine).
pyatspi.setTimeout(30000, 30000)

APP = os.environ.get("ORLATCH_A11Y_APP", "Orlatch")


def app():
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        for a in pyatspi.Registry.getDesktop(0):
            if a is not None and a.name == APP:
                return a
        time.sleep(0.1)
    sys.exit("no application named %s on the accessibility bus" % APP)


def nodes(root):
    out = [root]
    for child in root:
        if child is not None:
            out.extend(nodes(child))
    return out


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def focused(root):
    # A focus scope (a scrolling page) around the control says it has the focus
    # too: the control is the innermost.
    for n in reversed(nodes(root)):
        if n.getState().contains(pyatspi.STATE_FOCUSED):
            return n
    return None


def path(node):
    out = []
    while node is not None and node.getRole() != pyatspi.ROLE_APPLICATION:
        out.append(node.getIndexInParent())
        node = node.parent
    return tuple(reversed(out))


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def give_window_the_keys(root):
    # No window manager: the app's window gets the X input focus directly.
    for frame in root:
        if frame is not None and frame.getRole() == pyatspi.ROLE_FRAME:
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % frame.name],
                                 capture_output=True, text=True).stdout.split()
            for window in out:
                xdotool("windowfocus", "--sync", window)
            return


def open_(root, name):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        for n in nodes(root):
            if n.name == name and showing(n):
                action = n.queryAction()
                names = [action.getName(i) for i in range(action.nActions)]
                for wanted in ("Press", "Toggle"):
                    if wanted in names:
                        action.doAction(names.index(wanted))
                        break
                else:
                    give_window_the_keys(root)
                    n.queryComponent().grabFocus()
                    focus_deadline = time.monotonic() + 3
                    while not n.getState().contains(pyatspi.STATE_FOCUSED) and time.monotonic() < focus_deadline:
                        time.sleep(0.05)
                    xdotool("key", "Return")
                checked_deadline = time.monotonic() + 10
                while not n.getState().contains(pyatspi.STATE_CHECKED):
                    if time.monotonic() > checked_deadline:
                        sys.exit("%s did not open" % name)
                    time.sleep(0.05)
                return
        time.sleep(0.1)
    sys.exit("no showing control named %s" % name)


def problem(node):
    lacks = []
    if not node.name.strip():
        lacks.append("no name")
    if node.getRole() in (pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL, pyatspi.ROLE_INVALID):
        lacks.append("no role")
    if not node.getState().contains(pyatspi.STATE_FOCUSABLE):
        lacks.append("not focusable")
    return ", ".join(lacks)


def walk(root):
    give_window_the_keys(root)
    stops = []
    seen = set()
    last = path(focused(root)) if focused(root) else None
    for _ in range(150):
        xdotool("key", "Tab")
        deadline = time.monotonic() + 3
        now = focused(root)
        while (now is None or path(now) == last) and time.monotonic() < deadline:
            time.sleep(0.05)
            now = focused(root)
        if now is None or path(now) == last:
            break
        last = path(now)
        if last in seen:
            break
        seen.add(last)
        stops.append({"role": now.getRoleName(), "name": now.name,
                      "checked": now.getState().contains(pyatspi.STATE_CHECKED), "problem": problem(now)})
    print(json.dumps(stops, ensure_ascii=False), flush=True)


def text_of(node):
    out = node.name or ""
    try:
        t = node.queryText()
        out += "\n" + t.getText(0, t.characterCount)
    except NotImplementedError:
        pass
    return out


def read(root, text):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        for n in nodes(root):
            if showing(n) and text in text_of(n):
                print(json.dumps({"role": n.getRoleName(), "text": text_of(n).strip()}, ensure_ascii=False), flush=True)
                return
        time.sleep(0.1)
    print("null", flush=True)


def main(steps):
    root = app()
    i = 0
    while i < len(steps):
        if steps[i] == "open":
            open_(root, steps[i + 1])
            i += 2
        elif steps[i] == "walk":
            walk(root)
            i += 1
        elif steps[i] == "read":
            read(root, steps[i + 1])
            i += 2
        else:
            sys.exit("unknown step %s" % steps[i])


if __name__ == "__main__":
    main(sys.argv[1:])
