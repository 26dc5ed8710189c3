"""A recording org.freedesktop.Notifications server for the end-to-end tests. Prints one JSON
line per Notify call (with each hint's D-Bus type) as it arrives and one per GetCapabilities
call, and answers Notify with increasing ids.

  --silent             takes the calls and never answers them
  --delay SECONDS      answers each Notify that long after it arrived
  --capabilities LIST  what GetCapabilities announces, comma-separated (default body,body-markup)
  --replace            takes the name from the server that has it (every one lets it go)
"""

import argparse
import json
import sys

from gi.repository import Gio, GLib

XML = """<node><interface name="org.freedesktop.Notifications">
<method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/>
<arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
<arg type="as" direction="in"/><arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
<arg type="u" direction="out"/></method>
<method name="GetCapabilities"><arg type="as" direction="out"/></method>
<method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
<arg type="s" direction="out"/><arg type="s" direction="out"/></method>
</interface></node>"""

parser = argparse.ArgumentParser()
parser.add_argument("--silent", action="store_true")
parser.add_argument("--delay", type=float, default=0.0)
parser.add_argument("--capabilities", default="body,body-markup")
parser.add_argument("--replace", action="store_true")
options = parser.parse_args()
capabilities = [c for c in options.capabilities.split(",") if c]
counter = [0]
held = []


def answer(invocation):
    counter[0] += 1
    invocation.return_value(GLib.Variant("(u)", (counter[0],)))
    return GLib.SOURCE_REMOVE


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("recorder", "orvane", "1", "1.2")))
        return
    if method == "GetCapabilities":
        print(json.dumps({"capabilities_asked": True}), flush=True)
        invocation.return_value(GLib.Variant("(as)", (capabilities,)))
        return
    app_name, replaces, icon, summary, body, actions, hints, timeout = parameters.unpack()
    raw_hints = parameters.get_child_value(6)
    hint_types = {}
    for i in range(raw_hints.n_children()):
        entry = raw_hints.get_child_value(i)
        hint_types[entry.get_child_value(0).get_string()] = entry.get_child_value(1).get_variant().get_type_string()
    print(json.dumps({"app_name": app_name, "replaces_id": replaces, "app_icon": icon,
                      "summary": summary, "body": body, "actions": actions, "hints": hints,
                      "hint_types": hint_types, "expire_timeout": timeout}), flush=True)
    if options.silent:
        held.append(invocation)
    elif options.delay > 0:
        GLib.timeout_add(int(options.delay * 1000), answer, invocation)
    else:
        answer(invocation)


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    connection.register_object("/org/freedesktop/Notifications", node.interfaces[0], on_call)


def on_lost(connection, name):
    if connection is None or not owned[0]:
        sys.exit(1)
    print(json.dumps({"lost": True}), flush=True)  # replaced: the name now leads elsewhere


owned = [False]


def on_name(connection, name):
    owned[0] = True
    print(json.dumps({"ready": True}), flush=True)


flags = Gio.BusNameOwnerFlags.ALLOW_REPLACEMENT
if options.replace:
    flags |= Gio.BusNameOwnerFlags.REPLACE
Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", flags, on_bus, on_name,
                 on_lost)
GLib.MainLoop().run()
