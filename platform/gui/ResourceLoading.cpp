// The resource functions over a module's resource search: the module's table, then its libraries'.
#include <cstring>

#include "platform/gui/BmpFile.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"

namespace qxres {

// An HINSTANCE is the address of the module's resource table. A null instance gives an empty
// chain, so the searches below find nothing.
const QxResourceTable* Head(HINSTANCE instance)
{
    return reinterpret_cast<const QxResourceTable*>(instance);
}

// The first record of a kind whose number or name matches, searching the chain in order.
template <typename Record, typename Field, typename Count>
const Record* FindNamed(HINSTANCE instance, LPCSTR name, Field field, Count count)
{
    const bool byId = QxIsIntResource(name);
    // Meaningful only when byId holds, as the number is then carried in the pointer itself; for a
    // string it is just part of an address and is not compared.
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    for (const QxResourceTable* t = Head(instance); t; t = t->next) {
        const Record* records = t->*field;
        for (UINT i = 0; i < t->*count; ++i) {
            const Record& r = records[i];
            // A record with a name is matched by name only and one without by number only, so a
            // number does not hit a named record with the same id. The first match ends the
            // search, so a module's own record hides a library's.
            if (byId ? (!r.name && r.id == id) : (r.name && strcasecmp(r.name, name) == 0)) return &r;
        }
    }
    return nullptr;
}

// Maps the pixels of a decoded bitmap through a colour table.
struct ColorMap {
    COLORREF from;
    int sysColor;
};

// Recolours the bitmap in place. Only exact matches change; a shade one step away from an entry
// keeps its colour.
void MapColors(HBITMAP bitmap, const ColorMap* map, size_t count)
{
    BITMAP bm{};
    if (!GetObject(bitmap, sizeof bm, &bm)) return;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x) {
            // Read once before the table is searched, so a system colour that happens to equal a
            // later entry is not mapped a second time.
            const COLORREF c = GetPixel(dc, x, y);
            for (size_t i = 0; i < count; ++i)
                if (c == map[i].from) {
                    SetPixel(dc, x, y, GetSysColor(map[i].sysColor));
                    break;
                }
        }
    // The bitmap must leave the DC before the DC is deleted and before the caller selects it
    // elsewhere.
    SelectObject(dc, old);
    DeleteDC(dc);
}

// Builds one menu level from a flat list. The cursor is a reference shared with the nested calls,
// so a submenu consumes its own items and the outer level resumes behind them. For File (popup),
// Open, Exit (end), Help (end), the inner call takes Open and Exit, and the outer one goes on with
// Help and stops.
HMENU BuildMenu(const QxRcMenuItem*& item, const QxRcMenuItem* end, HMENU menu)
{
    while (item < end) {
        const QxRcMenuItem& i = *item++;
        // The end mark only structures the list and must not reach AppendMenu as a menu flag.
        const UINT flags = i.flags & ~QX_RC_MF_END;
        if (flags & MF_POPUP) {
            const HMENU sub = CreatePopupMenu();
            BuildMenu(item, end, sub);
            AppendMenu(menu, flags, reinterpret_cast<UINT_PTR>(sub), i.text);
        } else {
            AppendMenu(menu, flags, i.id, (flags & MF_SEPARATOR) ? nullptr : i.text);
        }
        // Tested on the record taken at the top of the loop, after its submenu was built, so a
        // popup that is last in its level still gets its children.
        if (i.flags & QX_RC_MF_END) break;
    }
    return menu;
}

} // namespace qxres

const QxRcDialog* QxFindDialogResource(HINSTANCE instance, LPCSTR name)
{
    return qxres::FindNamed<QxRcDialog>(instance, name, &QxResourceTable::dialogs,
                                        &QxResourceTable::dialogCount);
}

const QxRcMenu* QxFindMenuResource(HINSTANCE instance, LPCSTR name)
{
    return qxres::FindNamed<QxRcMenu>(instance, name, &QxResourceTable::menus, &QxResourceTable::menuCount);
}

const QxRcFile* QxFindBitmapResource(HINSTANCE instance, LPCSTR name)
{
    return qxres::FindNamed<QxRcFile>(instance, name, &QxResourceTable::bitmaps,
                                      &QxResourceTable::bitmapCount);
}

const QxRcFile* QxFindIconResource(HINSTANCE instance, LPCSTR name)
{
    return qxres::FindNamed<QxRcFile>(instance, name, &QxResourceTable::icons, &QxResourceTable::iconCount);
}

const QxRcFile* QxFindCursorResource(HINSTANCE instance, LPCSTR name)
{
    return qxres::FindNamed<QxRcFile>(instance, name, &QxResourceTable::cursors,
                                      &QxResourceTable::cursorCount);
}

const QxRcToolbar* QxFindToolbarResource(HINSTANCE instance, UINT id)
{
    for (const QxResourceTable* t = qxres::Head(instance); t; t = t->next)
        for (UINT i = 0; i < t->toolbarCount; ++i)
            if (t->toolbars[i].id == id) return &t->toolbars[i];
    return nullptr;
}

const char* QxFindStringResource(HINSTANCE instance, UINT id)
{
    for (const QxResourceTable* t = qxres::Head(instance); t; t = t->next) {
        const QxRcString* first = t->strings;
        const QxRcString* last = t->strings + t->stringCount;
        // The binary search needs each table's strings in ascending order of id. An id missing
        // from one table is looked for in the next.
        const QxRcString* it =
            std::lower_bound(first, last, id, [](const QxRcString& s, UINT v) { return s.id < v; });
        if (it != last && it->id == id) return it->text;
    }
    return nullptr;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int maxCount)
{
    const char* text = QxFindStringResource(instance, id);
    if (!buffer) return 0;
    // With a count of zero, buffer is really the address of a pointer. It receives the resource
    // text itself, uncopied, or null when there is none, and the full length is returned.
    if (maxCount == 0) {
        *reinterpret_cast<const char**>(buffer) = text;
        return text ? static_cast<int>(std::strlen(text)) : 0;
    }
    if (maxCount < 0) return 0;
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    // One byte is kept for the terminator: "Hello" with maxCount 4 gives "Hel" and returns 3.
    const size_t n = std::min(std::strlen(text), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HMENU LoadMenuIndirect(const QxRcMenu* menu)
{
    if (!menu) return nullptr;
    // A local cursor, because BuildMenu advances the pointer it is given.
    const QxRcMenuItem* item = menu->items;
    return qxres::BuildMenu(item, menu->items + menu->itemCount, CreateMenu());
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name)
{
    return LoadMenuIndirect(QxFindMenuResource(instance, name));
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name)
{
    const QxRcFile* f = QxFindBitmapResource(instance, name);
    return f ? QxDecodeBmp(f->bytes, f->size) : nullptr;
}

// Loads bitmaps only, and ignores the two size arguments, so the image keeps its own size. The
// name is a file path only when LR_LOADFROMFILE is set and it is a string; otherwise it names a
// resource.
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags)
{
    if (type != IMAGE_BITMAP || !name) return nullptr;
    const HBITMAP bitmap = (flags & LR_LOADFROMFILE) && !QxIsIntResource(name) ? QxLoadBmpFile(name)
                                                                               : LoadBitmap(instance, name);
    if (bitmap && (flags & LR_LOADMAP3DCOLORS)) {
        static const qxres::ColorMap map[] = {{RGB(128, 128, 128), COLOR_3DSHADOW},
                                              {RGB(192, 192, 192), COLOR_3DFACE},
                                              {RGB(223, 223, 223), COLOR_3DLIGHT}};
        qxres::MapColors(bitmap, map, std::size(map));
    }
    return reinterpret_cast<HANDLE>(bitmap);
}

HBITMAP QxLoadSysColorBitmap(HINSTANCE instance, LPCSTR name)
{
    const HBITMAP bitmap = LoadBitmap(instance, name);
    if (bitmap) {
        static const qxres::ColorMap map[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
                                              {RGB(128, 128, 128), COLOR_BTNSHADOW},
                                              {RGB(192, 192, 192), COLOR_BTNFACE},
                                              {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
        qxres::MapColors(bitmap, map, std::size(map));
    }
    return bitmap;
}
