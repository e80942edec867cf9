#!/usr/bin/python3
"""Works a running app as a person does, through what the screen shows: the
controls are found on the desktop's accessibility bus (AT-SPI) by the names
they show, and reached either with the keyboard alone (Tab, arrows, Space) or
with the pointer (a click at the control's place). Keys and clicks go to the
display with xdotool; pictures are taken from the screen with FFmpeg.

Reads one command a line on standard input, as a JSON array, and answers each
with one JSON line: {"ok": true, ...} or {"ok": false, "error": ...}.
  A NAME "role:ROLE" stands for the control of that role (a password field),
  and "~TEXT" for the first control whose name holds TEXT.
  ["mode", "keys"|"pointer"]  how later commands reach controls
  ["press", NAME]         reaches the showing control named NAME and works it
                          (Space with the keyboard, a click with the pointer)
  ["choose", NAME, ITEM]  opens the menu of the control NAME and picks ITEM
  ["focus", NAME]         reaches the control NAME with the keyboard only
  ["see", TEXT, SECONDS]  waits until something showing has TEXT in its name
                          or its text; answers with that whole text
  ["read", TEXT, SECONDS, TITLE]  waits until TEXT is on the window titled
                          TITLE as Tesseract reads its picture (the page's
                          plain texts, which the bus does not carry)
  ["gone", TEXT, SECONDS] waits until nothing showing has TEXT
  ["shows", NAME]         answers at once whether a control named NAME shows
  ["fill", NAME, TEXT]    reaches the field NAME and puts TEXT in place of its own
  ["checked", NAME]       answers whether the control NAME is checked
  ["wheel", NAME, CLICKS]  turns the wheel over the control NAME (down when
                          positive), as a person scrolls a page
  ["key", KEYS...]        presses keys (xdotool's names) on the focused window
  ["type", TEXT]          types TEXT into the focused field
  ["front", TITLE]        brings the window titled TITLE to the front
  ["click", X, Y]         a click at a place on the screen (the tray's icon)
  ["shot", FILE, TITLE]   a PNG of the window titled TITLE ("" for the screen)
  ["lit"]                 the texts showing as selected (the playing paragraph)
  ["names"]               every showing name, for a failure's message
The app is found on the bus by its name (ORLATCH_A11Y_APP, else "Orlatch").
"""
import difflib
import json
import os
import subprocess
import sys
import time

import pyatspi

# libatspi gives up on a reply from the app after 0.8 s once the app has run 15 s, and a
# node's name or state then reads as an error: on a machine loaded to several times its
# cores the app's main thread, drawing in software, answers later than that. Each answer
# may take as long as a window is waited for; the commands keep their own deadlines.
pyatspi.setTimeout(30000, 30000)

APP = os.environ.get("ORLATCH_A11Y_APP", "Orlatch")
mode = "keys"


class Failed(Exception):
    pass


def app():
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        for a in pyatspi.Registry.getDesktop(0):
            if a is not None and a.name == APP:
                return a
        time.sleep(0.1)
    raise Failed("no application named %s on the accessibility bus" % APP)


def nodes(root, hidden=False):
    """The nodes under root; without `hidden`, only the showing ones, and a node that does
    not show is not entered: nothing under a hidden one shows either, and the pages the
    window keeps out of sight would be read again at every look."""
    out = [root]
    try:
        children = list(root)
    except Exception:  # a node that went away while read
        return out
    for child in children:
        if child is not None and (hidden or showing(child)):
            out.extend(nodes(child, hidden))
    return out


def state(node, which):
    try:
        return node.getState().contains(which)
    except Exception:
        return False


def showing(node):
    return state(node, pyatspi.STATE_SHOWING)


def text_of(node):
    name = node.name or ""
    try:
        t = node.queryText()
        body = t.getText(0, t.characterCount)
        if body and body not in name:
            name = (name + " " + body).strip()
    except Exception:
        pass
    return name


def showing_nodes():
    return nodes(app())[1:]


def named(node, name):
    # "role:password text" finds a control by its role (a password field reads out no name).
    if name.startswith("role:"):
        return node.getRoleName() == name[5:]
    if name.startswith("~"):
        return name[1:] in (node.name or "")
    return node.name == name


def find(name, seconds=60, exact=True):
    deadline = time.monotonic() + seconds
    while True:
        for n in showing_nodes():
            if named(n, name) if exact else (name in text_of(n)):
                return n
        if time.monotonic() > deadline:
            raise Failed("nothing showing named %r" % name)
        time.sleep(0.1)


def focused():
    # A web page keeps its own document marked focused after the window's focus has left it:
    # a focused control of the window's own comes first.
    found = []

    def walk(node, web):
        web = web or node.getRoleName() == "document web"
        if state(node, pyatspi.STATE_FOCUSED):
            found.append((web, node))
        try:
            children = list(node)
        except Exception:
            return
        for child in children:
            if child is not None and showing(child):
                walk(child, web)

    walk(app(), False)
    own = [n for web, n in found if not web]
    if own:
        return own[-1]
    return found[-1][1] if found else None


def where(node):
    out = []
    while node is not None and node.getRole() != pyatspi.ROLE_APPLICATION:
        out.append(node.getIndexInParent())
        node = node.parent
    return tuple(reversed(out))


def identity(node):
    # The place in the tree, and what and where it shows: a web page's nodes do not all
    # give their index in their parent.
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        extents = (box.x, box.y, box.width, box.height)
    except Exception:
        extents = None
    return (where(node), node.getRoleName(), node.name, extents)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)


def window_of(title):
    ids = xdotool("search", "--onlyvisible", "--name", "^%s$" % title).stdout.split()
    return ids[-1] if ids else None


def front(title):
    # A new instance maps its window; on a machine loaded to several times its cores, late.
    deadline = time.monotonic() + 90
    window = window_of(title)
    while window is None and time.monotonic() < deadline:
        time.sleep(0.2)
        window = window_of(title)
    if window is None:
        raise Failed("no window titled %r" % title)
    xdotool("windowactivate", "--sync", window)
    xdotool("windowfocus", "--sync", window)


def move_focus(name, keys=None):
    """Tab, and where Tab does not get there, Shift+Tab back, as a person tries next."""
    if keys is not None:
        return move_focus_with(name, keys)
    try:
        return move_focus_with(name, ("Tab",))
    except Failed:
        return move_focus_with(name, ("shift+Tab",))


def move_focus_with(name, keys):
    """Presses the keys until the control named `name` has the focus. A web page inside the
    window takes the keys through its own links, its node keeping the focus meanwhile, before
    it hands the focus on: those presses are let run a while."""
    last = None
    seen = set()
    stuck = 0
    now = focused()
    if now is not None and named(now, name):
        return now
    for _ in range(400):
        xdotool("key", *keys)
        deadline = time.monotonic() + (3 if stuck == 0 else 0.3)
        now = focused()
        while (now is None or identity(now) == last) and time.monotonic() < deadline:
            time.sleep(0.05)
            now = focused()
        if now is None:
            continue
        if named(now, name):
            return now
        at = identity(now)
        if at == last:
            stuck += 1
            if stuck > 150:
                break
            continue
        stuck = 0
        if at in seen:
            break
        seen.add(at)
        last = at
    held = "nothing" if now is None else "%s %r" % (now.getRoleName(), now.name)
    raise Failed("%r is not reached with %s (the focus stays on %s)" % (name, "+".join(keys), held))


def click_on(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2))
    xdotool("click", "1")


def press(name):
    find(name)
    if mode == "keys":
        node = move_focus(name)
        xdotool("key", "space")
    else:
        click_on(find(name))
    return {}


def choose(name, item):
    press(name)
    target = find(item)
    if mode == "keys":
        if target.parent is None or target.parent.getRoleName() != "list":
            move_focus(item, ("Down",))
        else:
            # A list keeps the focus itself and opens on its chosen row: the arrows step from there.
            rows = [c for c in target.parent if c is not None and c.getRoleName() == target.getRoleName()]
            at = next((i for i, r in enumerate(rows) if state(r, pyatspi.STATE_SELECTED)), 0)
            steps = [r.name for r in rows].index(item) - at
            if steps:
                xdotool("key", *(["Down"] * steps if steps > 0 else ["Up"] * -steps))
        xdotool("key", "Return")
    else:
        click_on(find(item))
    return {}


def fill(name, text):
    # A field is reached with the keyboard in either mode: the pointer's click
    # would land on the field's empty left part, which the field does not take.
    move_focus(name)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "20", text)
    return {}


def see(text, seconds):
    return {"text": text_of(find(text, seconds, exact=False))}


def gone(text, seconds):
    deadline = time.monotonic() + seconds
    while any(text in text_of(n) for n in showing_nodes()):
        if time.monotonic() > deadline:
            raise Failed("%r is still showing" % text)
        time.sleep(0.1)
    return {}


def shot(path, title):
    display = os.environ["DISPLAY"]
    grab = ["-i", display]
    if title:
        window = window_of(title)
        if window is None:
            raise Failed("no window titled %r" % title)
        # The client's own place on the screen, inside the window manager's frame.
        info = subprocess.run(["xwininfo", "-id", window], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True).stdout
        values = {}
        for line in info.splitlines():
            if ":" in line:
                key, _, value = line.strip().partition(":")
                values[key] = value.strip()
        grab = ["-video_size", "%sx%s" % (values["Width"], values["Height"]),
                "-i", "%s+%s,%s" % (display, values["Absolute upper-left X"], values["Absolute upper-left Y"])]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    done = subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", *grab, "-frames:v", "1", path],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise Failed("no picture: " + done.stderr.strip())
    return {}


def squeeze(text):
    # What OCR mixes up is made alike on both sides: spaces, punctuation's width, I and l.
    out = "".join(text.split())
    for a, b in (("，", ","), ("：", ":"), ("（", "("), ("）", ")"), ("I", "l"), ("|", "l")):
        out = out.replace(a, b)
    return out


def reads(text, out):
    want, got = squeeze(text), squeeze(out)
    if want in got:
        return True
    # One character in eight may be misread.
    best = difflib.SequenceMatcher(None, got, want)
    return sum(block.size for block in best.get_matching_blocks()) >= len(want) * 7 / 8 and \
        any(difflib.SequenceMatcher(None, got[i:i + len(want)], want).ratio() >= 7 / 8
            for i in range(0, max(1, len(got) - len(want) + 1)))


def read(text, seconds, title):
    deadline = time.monotonic() + seconds
    picture = os.path.join(os.environ.get("TMPDIR", "/tmp"), "road-read-%d.png" % os.getpid())
    while True:
        shot(picture, title)
        # Twice the size and grey: small interface type reads far better so.
        big = picture + ".big.png"
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", picture, "-vf", "scale=iw*2:ih*2,format=gray", big],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        languages = "chi_sim+eng" if any(ord(c) > 0x2e80 for c in text) else "eng"
        # One thread: Tesseract's spinning threads cost far more than they give on a busy machine.
        out = subprocess.run(["tesseract", big, "-", "-l", languages, "--psm", "11"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                             env={**os.environ, "OMP_THREAD_LIMIT": "1"}).stdout
        os.remove(big)
        if reads(text, out):
            os.remove(picture)
            return {}
        if time.monotonic() > deadline:
            os.remove(picture)
            raise Failed("%r is not on the screen; read: %s" % (text, " ".join(out.split())))
        time.sleep(0.5)


def run(command):
    global mode
    what, args = command[0], command[1:]
    if what == "mode":
        mode = args[0]
        return {}
    if what == "press":
        return press(args[0])
    if what == "choose":
        return choose(args[0], args[1])
    if what == "focus":
        move_focus(args[0])
        return {}
    if what == "see":
        return see(args[0], args[1] if len(args) > 1 else 60)
    if what == "gone":
        return gone(args[0], args[1] if len(args) > 1 else 60)
    if what == "fill":
        return fill(args[0], args[1])
    if what == "checked":
        return {"checked": state(find(args[0]), pyatspi.STATE_CHECKED)}
    if what == "wheel":
        node = find(args[0])
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2))
        for _ in range(abs(args[1])):
            xdotool("click", "5" if args[1] > 0 else "4")
        # Done once the page stands still: the control's place the same twice running.
        place, deadline = None, time.monotonic() + 5
        while time.monotonic() < deadline:
            now = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            now = (now.x, now.y)
            if now == place and now != (box.x, box.y):
                break
            place = now
            time.sleep(0.1)
        return {}
    if what == "read":
        return read(args[0], args[1], args[2])
    if what == "key":
        xdotool("key", *args)
        return {}
    if what == "type":
        xdotool("type", "--delay", "20", args[0])
        return {}
    if what == "front":
        front(args[0])
        return {}
    if what == "click":
        xdotool("mousemove", "--sync", str(args[0]), str(args[1]))
        xdotool("click", "1")
        return {}
    if what == "shot":
        return shot(args[0], args[1])
    if what == "tree":
        return {"names": ["%s %s %s" % (n.getRoleName(), showing(n), text_of(n)) for n in nodes(app(), hidden=True)]}
    if what == "shows":
        return {"shown": any(named(n, args[0]) for n in showing_nodes())}
    if what == "lit":
        return {"texts": [text_of(n) for n in showing_nodes()
                          if state(n, pyatspi.STATE_SELECTED)]}
    if what == "names":
        return {"names": sorted({text_of(n) for n in showing_nodes() if text_of(n).strip()})}
    raise Failed("unknown command %r" % what)


def main():
    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            answer = {"ok": True, **run(json.loads(line))}
        except Failed as e:
            answer = {"ok": False, "error": str(e)}
        except Exception as e:  # the bus or a node gone: said, not fatal
            answer = {"ok": False, "error": "%s: %s" % (type(e).__name__, e)}
        print(json.dumps(answer, ensure_ascii=False), flush=True)


if __name__ == "__main__":
    main()
