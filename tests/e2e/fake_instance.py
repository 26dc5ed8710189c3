"""Stands in for a running instance that is killed in the middle of a hand-over: it owns the
application's name on the session bus and ends, without answering, when the new launch asks it
to describe its actions (--die-on describe) or to activate (--die-on activate). It prints one
JSON line once it owns the name and one for each call it gets.

  fake_instance.py IDENTIFIER --die-on describe|activate
"""

import argparse
import json
import os

from gi.repository import Gio, GLib

XML = """<node>
<interface name="org.gtk.Actions">
<method name="List"><arg type="as" direction="out"/></method>
<method name="DescribeAll"><arg type="a{s(bgav)}" direction="out"/></method>
</interface>
<interface name="org.gtk.Application">
<method name="Activate"><arg type="a{sv}" direction="in"/></method>
</interface>
</node>"""

parser = argparse.ArgumentParser()
parser.add_argument("identifier")
parser.add_argument("--die-on", choices=("describe", "activate"), required=True)
options = parser.parse_args()
path = "/" + options.identifier.replace(".", "/").replace("-", "_")


def on_call(connection, sender, object_path, interface, method, parameters, invocation):
    print(json.dumps({"call": interface + "." + method}), flush=True)
    if (method == "DescribeAll" and options.die_on == "describe") or \
            (interface == "org.gtk.Application" and options.die_on == "activate"):
        os._exit(0)  # as a kill would: no answer, the connection gone
    if method == "DescribeAll":
        invocation.return_value(GLib.Variant("(a{s(bgav)})", ({},)))
    elif method == "List":
        invocation.return_value(GLib.Variant("(as)", ([],)))
    else:
        invocation.return_value(None)


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    for interface in node.interfaces:
        connection.register_object(path, interface, on_call)


def on_name(connection, name):
    print(json.dumps({"ready": True}), flush=True)


Gio.bus_own_name(Gio.BusType.SESSION, options.identifier, Gio.BusNameOwnerFlags.NONE,
                 on_bus, on_name, lambda *a: os._exit(1))
GLib.MainLoop().run()
