'''The desktop portal's GlobalShortcuts, for python3-dbusmock.

CreateSession, BindShortcuts and ListShortcuts answer as the portal does,
with a Request's Response signal a moment after the call's reply;
BindShortcuts binds what it is given, as a user who approves the dialog, and
the binding outlives the session, as the desktop keeps it for the next start
of the program.
'''
import dbus
from gi.repository import GLib

from dbusmock import mockobject

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.GlobalShortcuts'
SYSTEM_BUS = False
SESSION = '/org/freedesktop/portal/desktop/session/mock/quillby'
REQUEST = 'org.freedesktop.portal.Request'


def answer_later(mock, token, results):
    path = '/org/freedesktop/portal/desktop/request/mock/' + str(token)
    if path not in mockobject.objects:
        mock.AddObject(path, REQUEST, {}, [])

    def emit():
        mockobject.objects[path].EmitSignal(REQUEST, 'Response', 'ua{sv}', [dbus.UInt32(0), results])
        return False
    GLib.timeout_add(50, emit)
    return dbus.ObjectPath(path)


def create_session(self, options):
    return answer_later(self, options['handle_token'], dbus.Dictionary({'session_handle': SESSION}, signature='sv'))


BOUND = []


def bound_list():
    return dbus.Array(BOUND, signature='(sa{sv})')


def bind_shortcuts(self, session, shortcuts, parent, options):
    BOUND[:] = [(s[0], dbus.Dictionary({'description': s[1]['description'], 'trigger_description': 'Super+P'},
                                         signature='sv')) for s in shortcuts]
    return answer_later(self, options['handle_token'], dbus.Dictionary({'shortcuts': bound_list()}, signature='sv'))


def list_shortcuts(self, session, options):
    return answer_later(self, options['handle_token'], dbus.Dictionary({'shortcuts': bound_list()}, signature='sv'))


def load(mock, parameters):
    mock.AddMethod(MAIN_IFACE, 'CreateSession', 'a{sv}', 'o', create_session)
    mock.AddMethod(MAIN_IFACE, 'BindShortcuts', 'oa(sa{sv})sa{sv}', 'o', bind_shortcuts)
    mock.AddMethod(MAIN_IFACE, 'ListShortcuts', 'oa{sv}', 'o', list_shortcuts)
    mock.AddProperties(MAIN_IFACE, {'version': dbus.UInt32(1)})
