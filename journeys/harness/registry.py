"""Reads the programs' settings store (the SQLite file under XDG_CONFIG_HOME) the way a person
would look into it: a key path below a root and a value name. A journey never writes a program's
settings behind its back: `preset` only sets up a home before any program of the journey runs,
as the person who installs the programs configures what they cannot ask (the services' hosts)."""

import os
import sqlite3
import struct

REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD = 1, 2, 3, 4


def store_path(home):
    return os.path.join(home, ".config", "Quarvex Tech", "registry.db")


SCHEMA = """CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,
 name TEXT NOT NULL COLLATE NOCASE, written INTEGER NOT NULL DEFAULT 0, UNIQUE(parent, name));
CREATE TABLE IF NOT EXISTS vals(key INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL,
 data BLOB NOT NULL, PRIMARY KEY(key, name)) WITHOUT ROWID;"""


def preset(home, key_path, name, value, root="HKEY_CURRENT_USER"):
    """Sets a value (a str as REG_SZ, an int as REG_DWORD) in the store of a home where no program
    runs yet, making the store (private to its owner) when there is none."""
    path = store_path(home)
    os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
    db = sqlite3.connect(path, timeout=30)
    try:
        os.chmod(path, 0o600)
        db.executescript(SCHEMA)
        parent = 0
        for part in [root] + [p for p in key_path.split("\\") if p]:
            db.execute("INSERT OR IGNORE INTO keys(parent, name) VALUES(?, ?)", (parent, part))
            parent = db.execute("SELECT id FROM keys WHERE parent = ? AND name = ?", (parent, part)).fetchone()[0]
        if isinstance(value, int):
            kind, data = REG_DWORD, struct.pack("<I", value)
        else:
            kind, data = REG_SZ, value.encode("utf-8") + b"\0"
        db.execute("INSERT OR REPLACE INTO vals(key, name, type, data) VALUES(?, ?, ?, ?)", (parent, name, kind, data))
        db.commit()
    finally:
        db.close()


def read(home, key_path, name, root="HKEY_CURRENT_USER"):
    """The value `name` of the key (a path with backslashes below the root): a str for strings,
    an int for DWORDs, bytes otherwise; None when the store, the key or the value is missing."""
    path = store_path(home)
    if not os.path.isfile(path):
        return None
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=30)
    try:
        row = db.execute("SELECT id FROM keys WHERE parent = 0 AND name = ?", (root,)).fetchone()
        for part in [p for p in key_path.split("\\") if p]:
            if row is None:
                return None
            row = db.execute("SELECT id FROM keys WHERE parent = ? AND name = ?", (row[0], part)).fetchone()
        if row is None:
            return None
        val = db.execute("SELECT type, data FROM vals WHERE key = ? AND name = ?", (row[0], name)).fetchone()
    finally:
        db.close()
    if val is None:
        return None
    kind, data = val
    if isinstance(data, str):
        data = data.encode("utf-8")
    if kind in (REG_SZ, REG_EXPAND_SZ):
        return data.split(b"\0", 1)[0].decode("utf-8", errors="replace")
    if kind == REG_DWORD and len(data) >= 4:
        return struct.unpack("<I", data[:4])[0]
    return bytes(data)
