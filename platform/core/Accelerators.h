// Keyboard accelerator tables: a key with its shift states names a command. A table comes from a
// module's resources (LoadAccelerators) or from entries (CreateAcceleratorTable); a frame looks
// each key message up in its table before the window under the focus sees it.
#pragma once

#include "platform/core/Messages.h"

struct QxResourceTable;

#define FVIRTKEY 0x01 // key is a virtual-key code; without it, a character
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
    BYTE fVirt; // FVIRTKEY, FSHIFT, FCONTROL, FALT
    WORD key;   // virtual-key code or character
    WORD cmd;   // the command's id
};
using LPACCEL = ACCEL*;

// One accelerator table of a module's resources, as the resource compiler writes it.
struct QxRcAccelTable {
    UINT id;
    const char* name; // null for a numbered table
    const ACCEL* entries;
    UINT count;
};

// The resource compiler registers a module's accelerator tables beside its resource table, so
// the table record stays the one every module was built with.
void QxRegisterAcceleratorResources(const QxResourceTable* table, const QxRcAccelTable* tables, UINT count);
// The first table of that number or name in the module's resource search (its table, then its
// libraries'), or null.
const QxRcAccelTable* QxFindAcceleratorResource(HINSTANCE instance, LPCSTR name);

// A new table holding a copy of the entries; null for none. Each table is destroyed by its owner.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
// The table of the module's resources; null when the module has none of that name.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
BOOL DestroyAcceleratorTable(HACCEL table);
// With a null destination: the number of entries. Otherwise copies up to count of them and
// answers how many were copied.
int CopyAcceleratorTable(HACCEL table, ACCEL* destination, int count);
// The command a key message stands for under the table, or 0: a key going down (WM_KEYDOWN,
// WM_SYSKEYDOWN) against the virtual-key entries with exactly their shift states, a character
// (WM_CHAR, WM_SYSCHAR) against the character entries.
WORD QxAcceleratorCommand(HACCEL table, const MSG* msg);
// Sends WM_COMMAND (command, 1) to the window when the message is one of the table's keys;
// answers whether it was.
int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg);
