#!/usr/bin/python3
# A screen reader's side of the AT-SPI tests: it reaches the island as one does without focus,
# by object navigation from the desktop to the island's application, and reads or uses it.
#
#   screen-reader.py tree                      the island's tree, one element a line:
#                                              role|name|description|x,y,w,h|actions|selected
#   screen-reader.py do ROLE NAME ACTION       runs the named action of the first such element
#   screen-reader.py listen-name NAME          prints "listening", then "announced NAME" once
#                                              the island announces an element named NAME
import sys

import pyatspi
from gi.repository import GLib


def island():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "tovrinel":
            return app
    return None


def actions(element):
    try:
        action = element.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def line(element):
    box = element.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    selected = element.getState().contains(pyatspi.STATE_SELECTED)
    return "|".join([element.getRoleName(), element.name, element.description, f"{box.x},{box.y},{box.width},{box.height}",
                     ",".join(actions(element)), "selected" if selected else ""])


def elements(root):
    for child in root:
        if child is None:
            continue
        yield child
        yield from elements(child)


def tree():
    app = island()
    if app is None:
        return 1
    for element in elements(app):
        print(line(element))
    return 0


def do(role, name, wanted):
    app = island()
    if app is None:
        return 1
    for element in elements(app):
        if element.getRoleName() == role and element.name == name:
            names = actions(element)
            if wanted in names:
                element.queryAction().doAction(names.index(wanted))
                return 0
    return 1


def listen_name(name):
    loop = GLib.MainLoop()
    result = [1]

    def heard(event):
        if event.source is not None and event.source.name == name:
            print("announced " + name, flush=True)
            result[0] = 0
            loop.quit()

    pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
    print("listening", flush=True)
    # Only keeps a broken island from hanging the test.
    GLib.timeout_add_seconds(20, loop.quit)
    loop.run()
    return result[0]


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "tree":
        sys.exit(tree())
    if command == "do":
        sys.exit(do(*sys.argv[2:5]))
    if command == "listen-name":
        sys.exit(listen_name(sys.argv[2]))
    sys.exit(2)
