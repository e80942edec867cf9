#!/usr/bin/python3
"""Answers GNOME's "Screen Share" dialog (xdg-desktop-portal-gnome) as a person would, over
AT-SPI: `share` picks the first monitor, `share TITLE` the window whose title holds TITLE,
`cancel` dismisses it; `dump` prints the dialog's tree; `shown` answers at once whether it
is open (exit 0) or not (1). Otherwise waits up to 60 s for the dialog and exits 0 once it acted."""
import sys
import time

import pyatspi

# Each answer may take as long as a window is waited for, as in road.py (libatspi's own
# 0.8 s does not hold on a loaded machine).
pyatspi.setTimeout(30000, 30000)


def find(node, wanted, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if wanted(node):
            return node
        for i in range(node.childCount):
            hit = find(node.getChildAtIndex(i), wanted, depth + 1)
            if hit:
                return hit
    except Exception:
        pass
    return None


def dump(node, depth=0):
    try:
        print("  " * depth + f"{node.getRoleName()} {node.name!r} states={[str(s) for s in node.getState().getStates()][:6]}")
        for i in range(node.childCount):
            dump(node.getChildAtIndex(i), depth + 1)
    except Exception as e:
        print("  " * depth + f"<{e}>")


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    return action.doAction(names.index("click") if "click" in names else 0)


def dialog():
    return find(pyatspi.Registry.getDesktop(0),
                lambda a: a.getRoleName() in ("frame", "dialog") and a.name == "Screen Share")


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else "share"
    title = sys.argv[2] if len(sys.argv) > 2 else None
    if what == "shown":
        return 0 if dialog() else 1
    start = time.monotonic()
    while time.monotonic() - start < 60:
        box = dialog()
        if not box:
            time.sleep(0.1)
            continue
        if what == "dump":
            dump(box)
            return 0
        if what == "cancel":
            button = find(box, lambda a: a.getRoleName() == "push button" and "Cancel" in a.name)
            return 0 if button and press(button) else 1
        if title:
            # The window list is on the dialog's second page.
            tab = find(box, lambda a: a.getRoleName() in ("page tab", "toggle button", "radio button")
                       and a.name == "Window")
            if tab:
                press(tab)
                time.sleep(0.2)
            row = find(box, lambda a: a.getRoleName() in ("list item", "row", "table row")
                       and title in (a.name or "") or (a.getRoleName() == "label" and title in (a.name or "")))
            if not row:
                time.sleep(0.1)
                continue
            while row and row.getRoleName() not in ("list item", "row", "table row"):
                row = row.parent
            if row:
                parent = row.parent
                parent.querySelection().selectChild(row.getIndexInParent())
        else:
            lst = find(box, lambda a: a.getRoleName() == "list" and a.childCount > 0)
            if not lst:
                time.sleep(0.1)
                continue
            lst.querySelection().selectChild(0)
        button = find(box, lambda a: a.getRoleName() == "push button" and "Share" in a.name
                      and "Cancel" not in a.name)
        if button and press(button):
            print(f"shared after {time.monotonic() - start:.2f} s", flush=True)
            return 0
        time.sleep(0.1)
    print("no Screen Share dialog", flush=True)
    return 1


sys.exit(main())
