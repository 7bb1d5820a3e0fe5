/*
 * Moves a control's properties between C variables and a store, with the same calls serving both
 * load and save. The PX_ functions pick a variant type and hand the variable to an exchange
 * object, which turns the name into a key and then reads or writes one variant through its
 * ReadValue or WriteValue. The streamed form stores values back to back without names, so loading
 * must ask for them in the order they were saved; the keyed form looks them up by name in a
 * property bag. When a load finds no usable value, a default is applied if there is one and the
 * result is FALSE.
 */
#include "platform/gui/PropExchange.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "platform/gui/FontHolder.h"
#include "platform/gui/PictureHolder.h"

CPropExchange::~CPropExchange() = default;

// Counts uses per name with case folded, while the key keeps the caller's spelling. Asking for
// "Font" and then "font" gives "Font" and "font#2". The count runs for the life of the exchange
// object, so a repeated name needs the same order of calls on load as on save.
CString CPropExchange::NextKey(LPCSTR name)
{
    std::string folded(name ? name : "");
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int n = ++m_uses[folded];
    if (n == 1) return CString(name);
    CString key;
    key.Format("%s#%d", name, n);
    return key;
}

BOOL CPropExchange::ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert)
{
    // On load a missing version counts as dwVersionDefault: it reaches both dwVersionLoaded and
    // m_dwVersion, and FALSE reports that it was not stored.
    if (m_bLoading) {
        ULONG v = dwVersionDefault;
        const BOOL ok = ExchangeProp("_Version", VT_UI4, &v, &dwVersionDefault);
        dwVersionLoaded = v;
        m_dwVersion = v;
        return ok;
    }
    // On save bConvert chooses between upgrading and keeping the old format. With 1 loaded and a
    // default of 3, TRUE writes 3 and FALSE writes 1. The caller's variable is updated to match
    // what was written.
    ULONG v = bConvert ? dwVersionDefault : dwVersionLoaded;
    m_dwVersion = v;
    dwVersionLoaded = v;
    return ExchangeProp("_Version", VT_UI4, &v);
}

namespace {

// The value of a C variable of type vt as a variant, and back.
CComVariant PropFromC(VARTYPE vt, const void* pv)
{
    CComVariant v;
    switch (vt) {
    case VT_I2: v.vt = VT_I2, v.iVal = *static_cast<const SHORT*>(pv); break;
    case VT_UI2: v.vt = VT_UI2, v.uiVal = *static_cast<const USHORT*>(pv); break;
    case VT_I4: v.vt = VT_I4, v.lVal = *static_cast<const LONG*>(pv); break;
    case VT_UI4: v.vt = VT_UI4, v.ulVal = *static_cast<const ULONG*>(pv); break;
    case VT_BOOL:
        // A C BOOL is wider than the variant's 16-bit flag, so the value is tested rather than
        // copied. A BOOL of 2 becomes VARIANT_TRUE and comes back from PropToC as 1.
        v.vt = VT_BOOL, v.boolVal = *static_cast<const BOOL*>(pv) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_UI1: v.vt = VT_UI1, v.bVal = *static_cast<const BYTE*>(pv); break;
    case VT_R4: v.vt = VT_R4, v.fltVal = *static_cast<const float*>(pv); break;
    case VT_R8: v.vt = VT_R8, v.dblVal = *static_cast<const double*>(pv); break;
    case VT_CY: v.vt = VT_CY, v.cyVal = *static_cast<const CY*>(pv); break;
    case VT_I8: v.vt = VT_I8, v.llVal = *static_cast<const LONGLONG*>(pv); break;
    case VT_BSTR: {
        const CString& s = *static_cast<const CString*>(pv);
        // The variant gets its own counted copy of the text, so embedded zero bytes are kept and
        // the CString stays independent.
        v.vt = VT_BSTR, v.bstrVal = SysAllocStringLen(s.GetString(), static_cast<UINT>(s.GetLength()));
        break;
    }
    default: throw COleException(DISP_E_BADVARTYPE);
    }
    return v;
}

// The reverse of PropFromC. The caller must make sure that v.vt equals vt, since the union member
// is picked by vt alone, and pv must point to the C type that goes with vt.
void PropToC(VARTYPE vt, const VARIANT& v, void* pv)
{
    switch (vt) {
    case VT_I2: *static_cast<SHORT*>(pv) = v.iVal; break;
    case VT_UI2: *static_cast<USHORT*>(pv) = v.uiVal; break;
    case VT_I4: *static_cast<LONG*>(pv) = v.lVal; break;
    case VT_UI4: *static_cast<ULONG*>(pv) = v.ulVal; break;
    case VT_BOOL: *static_cast<BOOL*>(pv) = v.boolVal != VARIANT_FALSE; break;
    case VT_UI1: *static_cast<BYTE*>(pv) = v.bVal; break;
    case VT_R4: *static_cast<float*>(pv) = v.fltVal; break;
    case VT_R8: *static_cast<double*>(pv) = v.dblVal; break;
    case VT_CY: *static_cast<CY*>(pv) = v.cyVal; break;
    case VT_I8: *static_cast<LONGLONG*>(pv) = v.llVal; break;
    case VT_BSTR:
        *static_cast<CString*>(pv) =
            CString(v.bstrVal ? v.bstrVal : "", v.bstrVal ? static_cast<int>(SysStringLen(v.bstrVal)) : 0);
        break;
    default: throw COleException(DISP_E_BADVARTYPE);
    }
}

// Going through a variant lets a default follow the same type table as a stored value, so both
// switches stay the only places that know the C types.
void PropCopyC(VARTYPE vt, void* to, const void* from)
{
    CComVariant v = PropFromC(vt, from);
    PropToC(vt, v, to);
}

} // namespace

// On save pvDefault is ignored, and a value equal to its default is still written. On load without
// a default, a failed read leaves pvProp untouched. A type outside the conversion tables throws
// instead of returning FALSE.
BOOL CPropExchange::ExchangeProp(LPCSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault)
{
    const CString key = NextKey(pszPropName);
    if (!m_bLoading) return WriteValue(key, PropFromC(vtProp, pvProp));
    CComVariant v;
    // The type is checked again after the read because a bag may answer with another type than the
    // one asked for, and PropToC would then read the wrong union member.
    if (ReadValue(key, vtProp, &v) && v.vt == vtProp) {
        PropToC(vtProp, v, pvProp);
        return TRUE;
    }
    if (pvDefault) PropCopyC(vtProp, pvProp, pvDefault);
    return FALSE;
}

// Raw bytes travel as a BSTR, whose stored length lets zero bytes through. If the load fails, the
// vector keeps its old contents.
BOOL CPropExchange::ExchangeBytes(LPCSTR pszPropName, std::vector<BYTE>& bytes)
{
    const CString key = NextKey(pszPropName);
    if (!m_bLoading) {
        CComVariant v;
        v.vt = VT_BSTR;
        v.bstrVal =
            SysAllocStringLen(reinterpret_cast<const char*>(bytes.data()), static_cast<UINT>(bytes.size()));
        return WriteValue(key, v);
    }
    CComVariant v;
    if (!ReadValue(key, VT_BSTR, &v) || v.vt != VT_BSTR) return FALSE;
    const auto* p = reinterpret_cast<const BYTE*>(v.bstrVal);
    // A null BSTR is a valid empty value: the vector is emptied and the result is still TRUE.
    bytes.assign(p, p + (p ? SysStringLen(v.bstrVal) : 0));
    return TRUE;
}

// ---- the streamed form -----------------------------------------------------------------------------

CStreamPropExchange::CStreamPropExchange(const BYTE* data, size_t size)
    : CPropExchange(TRUE), m_data(data), m_size(data ? size : 0)
{}

// The saving side starts with no input and appends each record to m_out.
CStreamPropExchange::CStreamPropExchange() : CPropExchange(FALSE) {}

namespace {
// Gives the bytes that follow the tag in the stream. VT_BOOL takes 2 because the variant flag is
// stored, not the 4-byte C BOOL. Zero means there is no fixed-size form, which is also the answer
// for VT_BSTR, handled apart by both callers.
size_t PropPayloadSize(VARTYPE vt)
{
    switch (vt) {
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4: return 4;
    case VT_R8:
    case VT_CY:
    case VT_I8: return 8;
    default: return 0;
    }
}
} // namespace

// A record is a 2-byte type tag and its payload; a string puts a 4-byte length before its bytes. A
// VT_I4 thus takes 6 bytes and the string "abc" takes 9. The key is ignored, and m_pos moves only
// once the whole record has been accepted, so after a refusal the next call sees the same record.
BOOL CStreamPropExchange::ReadValue(LPCSTR, VARTYPE vt, VARIANT* out)
{
    if (m_pos + 2 > m_size) return FALSE;
    VARTYPE tag;
    std::memcpy(&tag, m_data + m_pos, 2);
    if (tag != vt) return FALSE;
    size_t at = m_pos + 2;
    CComVariant v;
    if (vt == VT_BSTR) {
        DWORD n;
        if (at + 4 > m_size) return FALSE;
        std::memcpy(&n, m_data + at, 4);
        at += 4;
        // The check above guarantees that at is not past m_size, so the subtraction cannot wrap.
        // With 20 bytes and a string record at 0, at is 6 and a length of 15 is refused because 14
        // bytes remain.
        if (n > m_size - at) return FALSE; // a length beyond the data is no value
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(reinterpret_cast<const char*>(m_data + at), n);
        at += n;
    } else {
        const size_t n = PropPayloadSize(vt);
        if (n == 0 || at + n > m_size) return FALSE;
        v.vt = vt;
        // The members of the variant's union share one address, so copying n bytes to llVal fills
        // whichever member belongs to vt.
        std::memcpy(&v.llVal, m_data + at, n);
        at += n;
    }
    m_pos = at;
    // Detach passes the string to the caller without another copy, leaving v with nothing to free.
    return SUCCEEDED(v.Detach(out));
}

BOOL CStreamPropExchange::WriteValue(LPCSTR, const VARIANT& value)
{
    const auto put = [this](const void* p, size_t n) {
        const auto* b = static_cast<const BYTE*>(p);
        m_out.insert(m_out.end(), b, b + n);
    };
    put(&value.vt, 2);
    if (value.vt == VT_BSTR) {
        // A null string is written with length 0 and therefore loads as an empty one.
        const DWORD n = value.bstrVal ? SysStringLen(value.bstrVal) : 0;
        put(&n, 4);
        put(value.bstrVal, n);
        return TRUE;
    }
    const size_t n = PropPayloadSize(value.vt);
    if (n == 0) {
        // Takes back the tag already appended, so a refused type leaves no half record to upset
        // later reads.
        m_out.resize(m_out.size() - 2);
        return FALSE;
    }
    put(&value.llVal, n);
    return TRUE;
}

// ---- the keyed form --------------------------------------------------------------------------------

CKeyedPropExchange::CKeyedPropExchange(IPropertyBag* bag, BOOL loading) : CPropExchange(loading), m_bag(bag)
{}

BOOL CKeyedPropExchange::ReadValue(LPCSTR key, VARTYPE vt, VARIANT* out)
{
    // Without a bag a load falls back to defaults and a save reports FALSE.
    if (!m_bag) return FALSE;
    VariantInit(out);
    // The type set here is a request: CQxPropertyBag reads it from the variant and converts its
    // stored value to match.
    out->vt = vt;
    if (FAILED(m_bag->Read(key, out, nullptr))) {
        // The variant still carries the requested type after a failure. Resetting it to empty
        // keeps the caller's CComVariant from trying to free a string that was never delivered.
        VariantInit(out);
        return FALSE;
    }
    return TRUE;
}

BOOL CKeyedPropExchange::WriteValue(LPCSTR key, const VARIANT& value)
{
    if (!m_bag) return FALSE;
    // Write takes a non-const pointer, so the bag is given a copy and the caller's value cannot be
    // changed.
    CComVariant copy(value);
    return SUCCEEDED(m_bag->Write(key, &copy));
}

// Takes the default as the current version without consulting any store, and reports success.
BOOL CResetPropExchange::ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL)
{
    dwVersionLoaded = dwVersionDefault;
    m_dwVersion = dwVersionDefault;
    return TRUE;
}

// ---- the in-memory bag -----------------------------------------------------------------------------

ComPtr<CQxPropertyBag> CQxPropertyBag::Create()
{
    return ComPtr<CQxPropertyBag>(new CQxPropertyBag);
}

STDMETHODIMP CQxPropertyBag::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = (iid == IID_IUnknown || iid == IID_IPropertyBag) ? static_cast<IPropertyBag*>(this) : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CQxPropertyBag::AddRef()
{
    return ++m_refs;
}

STDMETHODIMP_(ULONG) CQxPropertyBag::Release()
{
    // The count is kept in a local because the member no longer exists after delete.
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

// Names match without regard to case. On entry only the type in var matters: VT_EMPTY accepts the
// value as stored, and any other type asks for a conversion, so text "12" requested as VT_I4 gives
// 12. Whatever else var held is dropped without being freed.
STDMETHODIMP CQxPropertyBag::Read(LPCOLESTR name, VARIANT* var, IErrorLog*)
{
    if (!name || !var) return E_POINTER;
    for (const Entry& e : m_entries) {
        if (strcasecmp(e.name.GetString(), name) != 0) continue;
        // Must be saved first, since VariantInit wipes the requested type.
        const VARTYPE want = var->vt;
        VariantInit(var);
        if (want == VT_EMPTY || want == e.value.vt) return VariantCopy(var, &e.value);
        return FAILED(VariantChangeType(var, &e.value, 0, want)) ? DISP_E_TYPEMISMATCH : S_OK;
    }
    return E_INVALIDARG;
}

// An existing entry is overwritten in place and keeps the spelling of its first write, so no two
// entries differ only by case.
STDMETHODIMP CQxPropertyBag::Write(LPCOLESTR name, VARIANT* var)
{
    if (!name || !var) return E_POINTER;
    for (Entry& e : m_entries)
        if (strcasecmp(e.name.GetString(), name) == 0) {
            e.value = *var;
            return S_OK;
        }
    m_entries.push_back({CString(name), CComVariant(*var)});
    return S_OK;
}

// ---- the exchange functions ------------------------------------------------------------------------

BOOL PX_Bool(CPropExchange* pPX, LPCSTR name, BOOL& v)
{
    // The forms without a default leave v as it was when nothing can be loaded, so the caller
    // should set it beforehand.
    return pPX->ExchangeProp(name, VT_BOOL, &v);
}
BOOL PX_Bool(CPropExchange* pPX, LPCSTR name, BOOL& v, BOOL def)
{
    return pPX->ExchangeProp(name, VT_BOOL, &v, &def);
}
BOOL PX_Short(CPropExchange* pPX, LPCSTR name, short& v)
{
    // The type chosen here is part of the streamed format: a value saved as VT_I2 is refused by
    // PX_Long, while the in-memory bag would convert it.
    return pPX->ExchangeProp(name, VT_I2, &v);
}
BOOL PX_Short(CPropExchange* pPX, LPCSTR name, short& v, short def)
{
    return pPX->ExchangeProp(name, VT_I2, &v, &def);
}
BOOL PX_UShort(CPropExchange* pPX, LPCSTR name, USHORT& v, USHORT def)
{
    return pPX->ExchangeProp(name, VT_UI2, &v, &def);
}
BOOL PX_Long(CPropExchange* pPX, LPCSTR name, LONG& v)
{
    return pPX->ExchangeProp(name, VT_I4, &v);
}
BOOL PX_Long(CPropExchange* pPX, LPCSTR name, LONG& v, LONG def)
{
    return pPX->ExchangeProp(name, VT_I4, &v, &def);
}
BOOL PX_ULong(CPropExchange* pPX, LPCSTR name, ULONG& v, ULONG def)
{
    return pPX->ExchangeProp(name, VT_UI4, &v, &def);
}
BOOL PX_Color(CPropExchange* pPX, LPCSTR name, OLE_COLOR& v)
{
    // Colours share VT_UI4 with PX_ULong, so the two are interchangeable in a stored form.
    return pPX->ExchangeProp(name, VT_UI4, &v);
}
BOOL PX_Color(CPropExchange* pPX, LPCSTR name, OLE_COLOR& v, OLE_COLOR def)
{
    return pPX->ExchangeProp(name, VT_UI4, &v, &def);
}
BOOL PX_Float(CPropExchange* pPX, LPCSTR name, float& v, float def)
{
    return pPX->ExchangeProp(name, VT_R4, &v, &def);
}
BOOL PX_Double(CPropExchange* pPX, LPCSTR name, double& v)
{
    return pPX->ExchangeProp(name, VT_R8, &v);
}
BOOL PX_Double(CPropExchange* pPX, LPCSTR name, double& v, double def)
{
    return pPX->ExchangeProp(name, VT_R8, &v, &def);
}
BOOL PX_Currency(CPropExchange* pPX, LPCSTR name, CY& v, CY def)
{
    return pPX->ExchangeProp(name, VT_CY, &v, &def);
}
BOOL PX_String(CPropExchange* pPX, LPCSTR name, CString& v)
{
    return pPX->ExchangeProp(name, VT_BSTR, &v);
}
BOOL PX_String(CPropExchange* pPX, LPCSTR name, CString& v, const CString& def)
{
    return pPX->ExchangeProp(name, VT_BSTR, &v, &def);
}

BOOL PX_Font(CPropExchange* pPX, LPCSTR name, CFontHolder& font, const FONTDESC* pFontDesc,
             IDispatch* ambient)
{
    std::vector<BYTE> bytes;
    if (!pPX->IsLoading()) {
        bytes = QxSaveFont(font.m_pFont);
        return pPX->ExchangeBytes(name, bytes);
    }
    ComPtr<IFont> loaded;
    // Stored bytes that do not yield a font are treated like a missing value. In a stream their
    // record has been consumed by then, so the following properties still line up.
    if (pPX->ExchangeBytes(name, bytes) && SUCCEEDED(QxLoadFont(bytes, &loaded))) {
        font.SetFont(loaded.Get());
        return TRUE;
    }
    font.InitializeFont(pFontDesc, ambient);
    return FALSE;
}

BOOL PX_Picture(CPropExchange* pPX, LPCSTR name, CPictureHolder& pict)
{
    std::vector<BYTE> bytes;
    if (!pPX->IsLoading()) {
        bytes = pict.Save();
        return pPX->ExchangeBytes(name, bytes);
    }
    // Missing bytes and bytes the holder cannot load both end in an empty picture and FALSE.
    if (pPX->ExchangeBytes(name, bytes) && pict.Load(bytes)) return TRUE;
    pict.CreateEmpty();
    return FALSE;
}

// On load hBlob must be null or a global block owned by the caller, because it is freed when
// replaced. hBlobDefault is only copied and stays with its owner.
BOOL PX_Blob(CPropExchange* pPX, LPCSTR name, HGLOBAL& hBlob, HGLOBAL hBlobDefault)
{
    std::vector<BYTE> bytes;
    if (!pPX->IsLoading()) {
        if (hBlob) {
            const auto* p = static_cast<const BYTE*>(GlobalLock(hBlob));
            bytes.assign(p, p + GlobalSize(hBlob));
            GlobalUnlock(hBlob);
        }
        // A null handle is still saved, as an empty value, which keeps the order of a stream
        // intact.
        return pPX->ExchangeBytes(name, bytes);
    }
    const BOOL ok = pPX->ExchangeBytes(name, bytes);
    const BYTE* from = bytes.data();
    size_t n = bytes.size();
    // Declared outside the branch because from may point into it until the copy below is done.
    std::vector<BYTE> def;
    if (!ok) {
        if (!hBlobDefault) {
            // With neither a value nor a default the old block is released, and the handle is
            // cleared so that it does not dangle.
            if (hBlob) GlobalFree(std::exchange(hBlob, nullptr));
            return FALSE;
        }
        const auto* p = static_cast<const BYTE*>(GlobalLock(hBlobDefault));
        def.assign(p, p + GlobalSize(hBlobDefault));
        GlobalUnlock(hBlobDefault);
        from = def.data();
        n = def.size();
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
    // The old block is freed only after the new one exists, so a failed allocation leaves hBlob
    // unchanged.
    if (!block) return FALSE;
    if (n) {
        std::memcpy(GlobalLock(block), from, n);
        GlobalUnlock(block);
    }
    if (hBlob) GlobalFree(hBlob);
    hBlob = block;
    // FALSE here can accompany a valid handle: it means that the block was filled from the
    // default.
    return ok;
}
