#!/usr/bin/python3
# A screen reader's side of the AT-SPI tests: it reaches the island as one does without focus,
# by object navigation from the desktop to the island's application, and reads or uses it.
#
#   screen-reader.py tree                      the island's tree, one element a line:
#                                              role|name|description|x,y,w,h|actions|selected
#   screen-reader.py do ROLE NAME ACTION [N]   runs the named action of the first (or N-th,
#                                              from 0) such element
#   screen-reader.py menu ROLE NAME ITEM       opens the element's context menu through its
#                                              action and runs the item's once it shows
#   screen-reader.py listen-name NAME          prints "listening", then "announced NAME" once
#                                              the island announces an element named NAME
import faulthandler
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


def do(role, name, wanted, nth="0"):
    app = island()
    if app is None:
        return 1
    found = [e for e in elements(app) if e.getRoleName() == role and e.name == name and wanted in actions(e)]
    if len(found) <= int(nth):
        return 1
    element = found[int(nth)]
    element.queryAction().doAction(actions(element).index(wanted))
    return 0


def menu(role, name, item):
    loop = GLib.MainLoop()
    result = [1]

    def shown(event):
        if event.source is None or event.detail1 != 1:
            return
        for element in [event.source] + list(elements(event.source)):
            if element.getRoleName() == "menu item" and element.name == item and "Press" in actions(element):
                element.queryAction().doAction(actions(element).index("Press"))
                result[0] = 0
                loop.quit()
                return

    # A menu is a popup: no child of the application, it is found as it shows.
    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    if do(role, name, "ShowMenu") != 0:
        return 1
    # The menu may have shown, and been used, while the action's call was out.
    if result[0] != 0:
        GLib.timeout_add_seconds(20, loop.quit)
        loop.run()
    return result[0]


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
    # A crash of the client (or of the library under it) shows on stderr.
    faulthandler.enable()
    command = sys.argv[1]
    if command == "tree":
        sys.exit(tree())
    if command == "do":
        sys.exit(do(*sys.argv[2:6]))
    if command == "menu":
        sys.exit(menu(*sys.argv[2:5]))
    if command == "listen-name":
        sys.exit(listen_name(sys.argv[2]))
    sys.exit(2)
