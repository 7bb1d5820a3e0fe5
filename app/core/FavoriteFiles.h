// The two outside formats the favourites menu reads: Internet shortcut files (".url", an INI text
// whose "URL=" line holds the address) and Explorer's stored order of a Favorites folder (the
// binary "Order" value under the MenuOrder key). Both readers keep every read inside the bytes.
#pragma once

#include <functional>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// Only this many bytes of a shortcut file are read.
constexpr int kShortcutReadLimit = 10'000;

// The text after "URL=" of the first line that begins with exactly those four characters; FALSE
// when no line does.
BOOL FindShortcutAddress(const char* text, int length, CString& address);
// The same for a file: FALSE when it cannot be opened or holds no such line in its first bytes.
BOOL ReadShortcutAddress(const CString& path, CString& address);

// 16-bit characters to 8-bit text: zero bytes are dropped and the text ends at the first two zero
// bytes in a row; exact for characters below 256.
CString UnicodeBytesToText(const BYTE* bytes, int length);

// One shortcut entry of an "Order" value: its position and its menu name (the long file name
// without its four-character extension, '&' doubled).
using ExplorerOrderVisitor = std::function<void(int order, const CString& name)>;
// Walks the entries of one "Order" value; later systems (major version 6 and up) keep the long
// name at other offsets. An entry too small for its fields, or whose fields or name would reach past
// the value, ends the walk.
void WalkExplorerOrder(const BYTE* data, DWORD size, BOOL laterLayout, const ExplorerOrderVisitor& visit);
