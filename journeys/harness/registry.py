"""Reads the programs' settings store (the SQLite file under XDG_CONFIG_HOME) the way a person
would look into it: a key path below a root and a value name. Read-only; a journey never writes
a program's settings behind its back."""

import os
import sqlite3
import struct

REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD = 1, 2, 3, 4


def store_path(home):
    return os.path.join(home, ".config", "Quarvex Tech", "registry.db")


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
