'''A StatusNotifierWatcher with a host, for python3-dbusmock.

Its methods exist before the first call can arrive, so an item that
registers as soon as the watcher's name appears is heard.
'''
import os
import re

import dbus

# The names as the shell defines them, in their one definition.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'shell', 'desktop', 'dbus_names.h'),
          encoding='utf-8') as header:
    NAMES = dict(re.findall(r'inline constexpr const char\* (k\w+) = "([^"]*)";', header.read()))

BUS_NAME = NAMES['kWatcher']
MAIN_OBJ = NAMES['kWatcherPath']
MAIN_IFACE = NAMES['kWatcher']
SYSTEM_BUS = False


def load(mock, parameters):
    mock.AddMethods(MAIN_IFACE, [
        ('RegisterStatusNotifierItem', 's', '', ''),
        ('RegisterStatusNotifierHost', 's', '', ''),
    ])
    mock.AddProperties(MAIN_IFACE, {
        'IsStatusNotifierHostRegistered': dbus.Boolean(True),
        'ProtocolVersion': dbus.Int32(0),
        'RegisteredStatusNotifierItems': dbus.Array([], signature='s'),
    })
