#!/usr/bin/python3
"""A drag source of our own, as a file manager or a browser is one: drags data of one type
onto the window under a point of the screen with the X drag-and-drop protocol (XDND 5) and
serves the data when the target asks for it.

    xdnd_source.py X Y TYPE FILE

Prints "accepted" or "refused" (the target's answer to the position) and, after a drop,
"finished" once the target says it is done. The display is $DISPLAY.
"""
import sys
import time

from Xlib import X, Xatom, display as xdisplay, protocol

PATIENCE = 20  # seconds for each answer of the target


def atom(connection, name):
    return connection.intern_atom(name)


def window_under(connection, root, x, y):
    """The top-level window under the point that takes drops (it has XdndAware), and its
    protocol version."""
    aware = atom(connection, "XdndAware")
    window = root
    while True:
        child = window.translate_coords(root, x, y).child
        if not child:
            return None, 0
        prop = child.get_full_property(aware, Xatom.ATOM)
        if prop and prop.value:
            return child, min(int(prop.value[0]), 5)
        window = child


def send(connection, target, kind, data):
    event = protocol.event.ClientMessage(window=target, client_type=atom(connection, kind),
                                         data=(32, (data + [0] * 5)[:5]))
    target.send_event(event, event_mask=0)
    connection.flush()


def next_event(connection, deadline):
    while time.monotonic() < deadline:
        if connection.pending_events():
            return connection.next_event()
        time.sleep(0.01)
    raise SystemExit("the target did not answer")


def main():
    x, y, mime, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    payload = open(path, "rb").read()
    connection = xdisplay.Display()
    root = connection.screen().root
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    type_atom = atom(connection, mime)
    selection = atom(connection, "XdndSelection")
    copy = atom(connection, "XdndActionCopy")
    source.set_selection_owner(selection, X.CurrentTime)
    target, version = window_under(connection, root, x, y)
    if target is None:
        raise SystemExit("no window that takes drops there")
    send(connection, target, "XdndEnter", [source.id, version << 24, type_atom, 0, 0])
    send(connection, target, "XdndPosition", [source.id, 0, (x << 16) | y, X.CurrentTime, copy])

    status_atom = atom(connection, "XdndStatus")
    finished_atom = atom(connection, "XdndFinished")
    deadline = time.monotonic() + PATIENCE
    accepted = None
    dropped = False
    while True:
        event = next_event(connection, deadline)
        if event.type == X.SelectionRequest:
            # The target asks for the data: put it on its property, then say so.
            requestor = event.requestor
            answer_property = event.property or event.target
            if event.target == type_atom:
                requestor.change_property(answer_property, type_atom, 8, payload)
            else:
                answer_property = X.NONE
            notify = protocol.event.SelectionNotify(time=event.time, requestor=requestor,
                                                    selection=event.selection,
                                                    target=event.target,
                                                    property=answer_property)
            requestor.send_event(notify)
            connection.flush()
        elif event.type == X.ClientMessage and event.client_type == status_atom and not dropped:
            accepted = bool(event.data[1][1] & 1)
            print("accepted" if accepted else "refused", flush=True)
            if not accepted:
                send(connection, target, "XdndLeave", [source.id])
                return
            send(connection, target, "XdndDrop", [source.id, 0, X.CurrentTime])
            dropped = True
            deadline = time.monotonic() + PATIENCE
        elif event.type == X.ClientMessage and event.client_type == finished_atom:
            print("finished", flush=True)
            return


if __name__ == "__main__":
    main()
