"""A Secret Service for tests: the part of org.freedesktop.Secret that libsecret's password calls
use (plain sessions, one always-unlocked default collection), on the session bus that
DBUS_SESSION_BUS_ADDRESS names. Items live in memory; after every change they are written to
the JSON file named by the first argument, so a test can see what the keyring holds. Prints
"ready" once it owns the name, and runs until it is terminated."""

import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

BUS_NAME = "org.freedesktop.secrets"
SERVICE = "org.freedesktop.Secret.Service"
COLLECTION = "org.freedesktop.Secret.Collection"
ITEM = "org.freedesktop.Secret.Item"
SESSION = "org.freedesktop.Secret.Session"
PROPERTIES = "org.freedesktop.DBus.Properties"
ROOT = "/org/freedesktop/secrets"
DEFAULT = ROOT + "/collection/login"
DEFAULT_ALIAS = ROOT + "/aliases/default"  # where clients store into the default collection
NO_PROMPT = dbus.ObjectPath("/")


class NotSupported(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.NotSupported"


class NoSuchObject(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.Secret.Error.NoSuchObject"


class Store:
    def __init__(self, dump_path):
        self.dump_path = dump_path
        self.items = {}  # path -> Item
        self.next_item = 0
        self.next_session = 0

    def dump(self):
        with open(self.dump_path, "w", encoding="utf-8") as out:
            json.dump([{"label": i.label, "attributes": i.attributes, "secret": i.secret.decode("latin-1")}
                       for i in self.items.values()], out)

    def matching(self, attributes):
        return [path for path, item in self.items.items()
                if all(item.attributes.get(k) == v for k, v in attributes.items())]


def secret_struct(session, value):
    return dbus.Struct((dbus.ObjectPath(session), dbus.ByteArray(b""), dbus.ByteArray(value), "text/plain"),
                       signature="oayays")


class Session(dbus.service.Object):
    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        self.remove_from_connection()


class Item(dbus.service.Object):
    def __init__(self, bus, path, store, label, attributes, secret):
        super().__init__(bus, path)
        self.path, self.store = path, store
        self.label, self.attributes, self.secret = label, attributes, secret

    @dbus.service.method(ITEM, in_signature="o", out_signature="(oayays)")
    def GetSecret(self, session):
        return secret_struct(session, self.secret)

    @dbus.service.method(ITEM, in_signature="(oayays)", out_signature="")
    def SetSecret(self, secret):
        self.secret = bytes(secret[2])
        self.store.dump()

    @dbus.service.method(ITEM, in_signature="", out_signature="o")
    def Delete(self):
        del self.store.items[self.path]
        self.remove_from_connection()
        self.store.dump()
        return NO_PROMPT

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"Label": self.label, "Attributes": dbus.Dictionary(self.attributes, signature="ss"),
                "Locked": False, "Created": dbus.UInt64(0), "Modified": dbus.UInt64(0)}


class Collection(dbus.service.Object):
    SUPPORTS_MULTIPLE_OBJECT_PATHS = True

    def __init__(self, bus, store):
        super().__init__(bus, DEFAULT)
        self.add_to_connection(bus, DEFAULT_ALIAS)
        self.bus, self.store = bus, store

    @dbus.service.method(COLLECTION, in_signature="a{sv}(oayays)b", out_signature="oo")
    def CreateItem(self, properties, secret, replace):
        label = str(properties.get(ITEM + ".Label", ""))
        attributes = {str(k): str(v) for k, v in properties.get(ITEM + ".Attributes", {}).items()}
        existing = self.store.matching(attributes) if replace else []
        for path in existing:
            if self.store.items[path].attributes == attributes:
                item = self.store.items[path]
                item.label, item.secret = label, bytes(secret[2])
                self.store.dump()
                return dbus.ObjectPath(path), NO_PROMPT
        path = "%s/i%d" % (DEFAULT, self.store.next_item)
        self.store.next_item += 1
        self.store.items[path] = Item(self.bus, path, self.store, label, attributes, bytes(secret[2]))
        self.store.dump()
        return dbus.ObjectPath(path), NO_PROMPT

    @dbus.service.method(COLLECTION, in_signature="a{ss}", out_signature="ao")
    def SearchItems(self, attributes):
        return dbus.Array([dbus.ObjectPath(p) for p in self.store.matching(attributes)], signature="o")

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"Items": dbus.Array([dbus.ObjectPath(p) for p in self.store.items], signature="o"),
                "Label": "Login", "Locked": False, "Created": dbus.UInt64(0), "Modified": dbus.UInt64(0)}


class Service(dbus.service.Object):
    def __init__(self, bus, store):
        super().__init__(bus, ROOT)
        self.bus, self.store = bus, store
        self.collection = Collection(bus, store)

    @dbus.service.method(SERVICE, in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, argument):
        if algorithm != "plain":
            raise NotSupported("only plain sessions")
        path = "%s/session/s%d" % (ROOT, self.store.next_session)
        self.store.next_session += 1
        Session(self.bus, path)
        return dbus.String("", variant_level=1), dbus.ObjectPath(path)

    @dbus.service.method(SERVICE, in_signature="a{ss}", out_signature="aoao")
    def SearchItems(self, attributes):
        found = dbus.Array([dbus.ObjectPath(p) for p in self.store.matching(attributes)], signature="o")
        return found, dbus.Array([], signature="o")

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo")
    def Unlock(self, objects):
        return objects, NO_PROMPT

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo")
    def Lock(self, objects):
        return dbus.Array([], signature="o"), NO_PROMPT

    @dbus.service.method(SERVICE, in_signature="aoo", out_signature="a{o(oayays)}")
    def GetSecrets(self, items, session):
        answer = dbus.Dictionary({}, signature="o(oayays)")
        for path in items:
            if path in self.store.items:
                answer[path] = secret_struct(session, self.store.items[path].secret)
        return answer

    @dbus.service.method(SERVICE, in_signature="s", out_signature="o")
    def ReadAlias(self, name):
        return dbus.ObjectPath(DEFAULT if name == "default" else "/")

    @dbus.service.method(SERVICE, in_signature="a{sv}s", out_signature="oo")
    def CreateCollection(self, properties, alias):
        return dbus.ObjectPath(DEFAULT), NO_PROMPT

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"Collections": dbus.Array([dbus.ObjectPath(DEFAULT)], signature="o")}


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    store = Store(sys.argv[1])
    store.dump()
    service = Service(bus, store)
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del service, name


if __name__ == "__main__":
    main()
