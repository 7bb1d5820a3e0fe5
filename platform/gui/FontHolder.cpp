/*
 * Implements a font object that keeps a plain description and builds its GDI font only when asked
 * for the handle. Early-bound calls and dispatch calls end in the same getters and setters, which
 * share one lock; a change to the description discards the cached handle. Free functions create
 * such objects from a description, translate a LOGFONT into one, and turn a font into bytes and
 * back. CFontHolder sits on top, owning one reference to a font object and normally storing a
 * clone, so later changes to the source font do not reach it.
 */
#include "platform/gui/FontHolder.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/core/ComModule.h"
#include "platform/gui/DC.h"

namespace {

constexpr LONGLONG kOleFontUnits = 10000;
constexpr char kOleStandardFace[] = "MS Sans Serif";

// The defaults are the standard font, used wherever a description is absent or leaves out name or
// size. Size is in ten-thousandths of a point, so 8 points is 80000.
struct OleFontState {
    std::string name = kOleStandardFace;
    CY size{.int64 = 8 * kOleFontUnits};
    SHORT weight = FW_NORMAL;
    SHORT charset = 0;
    BOOL italic = FALSE, underline = FALSE, strike = FALSE;
    bool operator==(const OleFontState& o) const
    {
        // Face names compare without regard to case. The flags are normalised with !! because
        // IsEqual fills one side from another IFont, whose TRUE may be any nonzero value.
        return strcasecmp(name.c_str(), o.name.c_str()) == 0 && size.int64 == o.size.int64 &&
               weight == o.weight && charset == o.charset && !!italic == !!o.italic &&
               !!underline == !!o.underline && !!strike == !!o.strike;
    }
};

struct OleFontMember {
    const char* name;
    DISPID id;
};
// Maps names to ids for late-bound callers. A new property needs an entry here, a case in Invoke
// to be read, and both a type and a case in Put to be written.
constexpr OleFontMember kOleFontMembers[] = {
    {"Name", DISPID_FONT_NAME},     {"Size", DISPID_FONT_SIZE},       {"Bold", DISPID_FONT_BOLD},
    {"Italic", DISPID_FONT_ITALIC}, {"Underline", DISPID_FONT_UNDER}, {"Strikethrough", DISPID_FONT_STRIKE},
    {"Weight", DISPID_FONT_WEIGHT}, {"Charset", DISPID_FONT_CHARSET},
};

// Creators in this code call AddRef right after new, before handing the object out. m_handle is
// either null or a GDI font matching m_state; every setter keeps that true by going through
// Change.
class COleFont : public CComNoTypeInfoObject<IFont, IDispatch> {
public:
    explicit COleFont(OleFontState s = {}) : m_state(std::move(s)) {}
    ~COleFont() override { DropHandle(); }

    STDMETHODIMP get_Name(BSTR* name) override
    {
        // The caller receives a fresh BSTR and must free it with SysFreeString.
        return Out(name, [&] { return SysAllocString(m_state.name.c_str()); });
    }
    STDMETHODIMP put_Name(BSTR name) override
    {
        if (!name) return E_INVALIDARG;
        return Change([&] { m_state.name.assign(name, SysStringLen(name)); });
    }
    STDMETHODIMP get_Size(CY* size) override
    {
        return Out(size, [&] { return m_state.size; });
    }
    STDMETHODIMP put_Size(CY size) override
    {
        if (size.int64 <= 0) return E_INVALIDARG;
        return Change([&] { m_state.size = size; });
    }
    STDMETHODIMP get_Bold(BOOL* bold) override
    {
        return Out(bold, [&] { return BOOL(m_state.weight >= 600); });
    }
    STDMETHODIMP put_Bold(BOOL bold) override
    {
        // Bold has no storage of its own, so setting it overwrites the weight: a font of weight
        // 900 drops to 700 on put_Bold(TRUE).
        return Change([&] { m_state.weight = bold ? FW_BOLD : FW_NORMAL; });
    }
    STDMETHODIMP get_Italic(BOOL* v) override
    {
        return Out(v, [&] { return m_state.italic; });
    }
    STDMETHODIMP put_Italic(BOOL v) override
    {
        return Change([&] { m_state.italic = !!v; });
    }
    STDMETHODIMP get_Underline(BOOL* v) override
    {
        return Out(v, [&] { return m_state.underline; });
    }
    STDMETHODIMP put_Underline(BOOL v) override
    {
        return Change([&] { m_state.underline = !!v; });
    }
    STDMETHODIMP get_Strikethrough(BOOL* v) override
    {
        return Out(v, [&] { return m_state.strike; });
    }
    STDMETHODIMP put_Strikethrough(BOOL v) override
    {
        return Change([&] { m_state.strike = !!v; });
    }
    STDMETHODIMP get_Weight(SHORT* v) override
    {
        return Out(v, [&] { return m_state.weight; });
    }
    STDMETHODIMP put_Weight(SHORT v) override
    {
        // The same range is enforced by QxLoadFont, which fills the state without passing through
        // this setter.
        if (v < 0 || v > 1000) return E_INVALIDARG;
        return Change([&] { m_state.weight = v; });
    }
    STDMETHODIMP get_Charset(SHORT* v) override
    {
        return Out(v, [&] { return m_state.charset; });
    }
    STDMETHODIMP put_Charset(SHORT v) override
    {
        return Change([&] { m_state.charset = v; });
    }
    STDMETHODIMP get_hFont(HFONT* out) override
    {
        if (!out) return E_POINTER;
        std::lock_guard lk(m_lock);
        // Built on first request and then reused. If creation fails the handle stays null, so the
        // next call tries again.
        if (!m_handle) {
            LOGFONT lf{};
            // Points to pixels at 96 DPI: 80000 × 96 / 720000 is 10.67, rounded to 11 and stored
            // as -11, the negative sign asking for character height rather than cell height.
            const double px = static_cast<double>(m_state.size.int64) * 96.0 / (72.0 * kOleFontUnits);
            lf.lfHeight = -static_cast<LONG>(std::lround(px));
            lf.lfWeight = m_state.weight;
            lf.lfItalic = m_state.italic ? 1 : 0;
            lf.lfUnderline = m_state.underline ? 1 : 0;
            lf.lfStrikeOut = m_state.strike ? 1 : 0;
            lf.lfCharSet = static_cast<BYTE>(m_state.charset);
            // The structure was zeroed, so copying at most LF_FACESIZE - 1 bytes leaves the
            // terminator in place even for a longer name.
            std::strncpy(lf.lfFaceName, m_state.name.c_str(), LF_FACESIZE - 1);
            m_handle = CreateFontIndirect(&lf);
        }
        *out = m_handle;
        return m_handle ? S_OK : E_FAIL;
    }
    STDMETHODIMP Clone(IFont** out) override
    {
        if (!out) return E_POINTER;
        std::lock_guard lk(m_lock);
        // Only the description is copied. The clone makes its own GDI font later, so the two
        // objects never delete the same handle.
        auto* copy = new (std::nothrow) COleFont(m_state);
        if (!copy) return E_OUTOFMEMORY;
        copy->AddRef();
        *out = copy;
        return S_OK;
    }
    STDMETHODIMP IsEqual(IFont* other) override
    {
        if (!other) return E_POINTER;
        OleFontState theirs;
        BSTR name = nullptr;
        // The other font is read completely before this object's lock is taken. Holding it during
        // these calls could deadlock two threads that compare the same two fonts in opposite
        // directions.
        other->get_Name(&name);
        theirs.name = name ? name : "";
        SysFreeString(name);
        other->get_Size(&theirs.size);
        other->get_Weight(&theirs.weight);
        other->get_Charset(&theirs.charset);
        other->get_Italic(&theirs.italic);
        other->get_Underline(&theirs.underline);
        other->get_Strikethrough(&theirs.strike);
        std::lock_guard lk(m_lock);
        return m_state == theirs ? S_OK : S_FALSE;
    }

    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return DispatchIdsOfNamesIn(kOleFontMembers, names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        // A put is tested first and takes its new value from rgvarg[0]; nothing is written to
        // result on this path.
        if (flags & DISPATCH_PROPERTYPUT) {
            if (!params || params->cArgs < 1) return DISP_E_BADPARAMCOUNT;
            return Put(id, params->rgvarg[0]);
        }
        // Method calls are accepted as reads too, for callers that do not tell the two apart.
        if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return DISP_E_MEMBERNOTFOUND;
        CComVariant v;
        HRESULT hr = S_OK;
        switch (id) {
        // The getter writes straight into the variant's union, so the type tag must name the
        // member being filled.
        case DISPID_FONT_NAME: v.vt = VT_BSTR, hr = get_Name(&v.bstrVal); break;
        case DISPID_FONT_SIZE: v.vt = VT_CY, hr = get_Size(&v.cyVal); break;
        case DISPID_FONT_BOLD: hr = Flag(v, &COleFont::get_Bold); break;
        case DISPID_FONT_ITALIC: hr = Flag(v, &COleFont::get_Italic); break;
        case DISPID_FONT_UNDER: hr = Flag(v, &COleFont::get_Underline); break;
        case DISPID_FONT_STRIKE: hr = Flag(v, &COleFont::get_Strikethrough); break;
        case DISPID_FONT_WEIGHT: v.vt = VT_I2, hr = get_Weight(&v.iVal); break;
        case DISPID_FONT_CHARSET: v.vt = VT_I2, hr = get_Charset(&v.iVal); break;
        default: return DISP_E_MEMBERNOTFOUND;
        }
        if (FAILED(hr)) return hr;
        // Without a result pointer the value is still fetched and then dropped with the local
        // variant.
        return result ? v.Detach(result) : S_OK;
    }

protected:
    void* QueryExtraInterface(REFIID iid) override
    {
        // IFontDisp is just IDispatch under another id, so that id is answered with the dispatch
        // side of this object.
        return iid == IID_IFontDisp ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    // Shared body of the simple getters: rejects a null target, then reads under the lock so that
    // a concurrent change is not seen half done.
    template <class T, class F> HRESULT Out(T* out, F&& get)
    {
        if (!out) return E_POINTER;
        std::lock_guard lk(m_lock);
        *out = get();
        return S_OK;
    }
    // Shared body of the setters. The handle is dropped even if the new value equals the old one,
    // so a handle obtained earlier must be fetched again after any successful put.
    template <class F> HRESULT Change(F&& set)
    {
        std::lock_guard lk(m_lock);
        set();
        DropHandle();
        return S_OK;
    }
    // Converts BOOL to VARIANT_BOOL, whose true value is -1 rather than 1. The variant is filled
    // even on failure; Invoke checks the returned result before using it.
    HRESULT Flag(CComVariant& v, HRESULT (COleFont::*get)(BOOL*))
    {
        BOOL b = FALSE;
        const HRESULT hr = (this->*get)(&b);
        v.vt = VT_BOOL, v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        return hr;
    }
    HRESULT Put(DISPID id, const VARIANT& value)
    {
        // Picks the type the setter needs. The last test relies on the ids of bold, italic,
        // underline and strikethrough being consecutive; an id that matches nothing is refused
        // before any conversion.
        const VARTYPE want = id == DISPID_FONT_NAME                                    ? VT_BSTR
                             : id == DISPID_FONT_SIZE                                  ? VT_CY
                             : (id == DISPID_FONT_WEIGHT || id == DISPID_FONT_CHARSET) ? VT_I2
                             : (id >= DISPID_FONT_BOLD && id <= DISPID_FONT_STRIKE)    ? VT_BOOL
                                                                                       : VT_EMPTY;
        if (want == VT_EMPTY) return DISP_E_MEMBERNOTFOUND;
        CComVariant v;
        // Coerces what a script passes, such as an integer 12 for the size, which becomes the
        // currency value 120000, or 12 points. The local variant owns the converted string, and
        // put_Name copies it.
        if (FAILED(VariantChangeType(&v, &value, 0, want))) return DISP_E_TYPEMISMATCH;
        switch (id) {
        case DISPID_FONT_NAME: return put_Name(v.bstrVal);
        case DISPID_FONT_SIZE: return put_Size(v.cyVal);
        case DISPID_FONT_BOLD: return put_Bold(v.boolVal != VARIANT_FALSE);
        case DISPID_FONT_ITALIC: return put_Italic(v.boolVal != VARIANT_FALSE);
        case DISPID_FONT_UNDER: return put_Underline(v.boolVal != VARIANT_FALSE);
        case DISPID_FONT_STRIKE: return put_Strikethrough(v.boolVal != VARIANT_FALSE);
        case DISPID_FONT_WEIGHT: return put_Weight(v.iVal);
        // Only the character set can arrive here, since unknown ids were turned away above.
        default: return put_Charset(v.iVal);
        }
    }
    void DropHandle()
    {
        // The member is cleared as part of the call, so a second DropHandle has nothing to delete.
        if (m_handle) DeleteObject(std::exchange(m_handle, nullptr));
    }

    std::recursive_mutex m_lock;
    OleFontState m_state;
    HFONT m_handle = nullptr;
};

// A missing or empty name and a size of zero or less keep the defaults. Weight, character set and
// flags are taken as given, so a weight of 0 stays 0.
OleFontState OleFontStateOf(const FONTDESC* desc)
{
    OleFontState s;
    if (!desc) return s;
    if (desc->lpstrName && *desc->lpstrName) s.name = desc->lpstrName;
    if (desc->cySize.int64 > 0) s.size = desc->cySize;
    s.weight = desc->sWeight;
    s.charset = desc->sCharset;
    s.italic = !!desc->fItalic;
    s.underline = !!desc->fUnderline;
    s.strike = !!desc->fStrikethrough;
    return s;
}

} // namespace

HRESULT OleCreateFontIndirect(const FONTDESC* desc, REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* font = new (std::nothrow) COleFont(OleFontStateOf(desc));
    if (!font) return E_OUTOFMEMORY;
    font->AddRef();
    // The temporary reference keeps the object alive during the query. If the interface is
    // refused, the Release below is the last one and destroys the font; otherwise the caller's
    // reference remains.
    const HRESULT hr = font->QueryInterface(iid, out);
    font->Release();
    return hr;
}

// The returned description points into faceHolder, which must stay alive and unchanged for as long
// as lpstrName is used.
FONTDESC QxFontDescFromLogFont(const LOGFONT& font, CString& faceHolder)
{
    // The length is bounded because a face name that fills the whole array may have no terminator.
    faceHolder = CString(font.lfFaceName, static_cast<int>(strnlen(font.lfFaceName, LF_FACESIZE)));
    FONTDESC d{};
    d.cbSizeofstruct = sizeof d;
    d.lpstrName = const_cast<LPOLESTR>(faceHolder.GetString());
    // Pixels at 96 DPI to ten-thousandths of a point: 72 / 96 × 10000.
    const LONG h = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
    // A height of -16 gives 120000, or 12 points. A height of 0 gives size 0, which
    // OleCreateFontIndirect replaces with the standard 8 points.
    d.cySize.int64 = static_cast<LONGLONG>(h) * 7500;
    d.sWeight = static_cast<SHORT>(font.lfWeight ? font.lfWeight : FW_NORMAL);
    d.sCharset = font.lfCharSet;
    d.fItalic = font.lfItalic != 0;
    d.fUnderline = font.lfUnderline != 0;
    d.fStrikethrough = font.lfStrikeOut != 0;
    return d;
}

// The persisted font: [BYTE version 1][SHORT weight][SHORT charset][BYTE flags: 1 italic, 2 underline,
// 4 strike-out][LONGLONG size][BYTE name length][name].
std::vector<BYTE> QxSaveFont(IFont* font)
{
    std::vector<BYTE> out;
    if (!font) return out;
    BSTR name = nullptr;
    CY size{};
    SHORT weight = 0, charset = 0;
    BOOL italic = FALSE, underline = FALSE, strike = FALSE;
    font->get_Name(&name);
    font->get_Size(&size);
    font->get_Weight(&weight);
    font->get_Charset(&charset);
    font->get_Italic(&italic);
    font->get_Underline(&underline);
    font->get_Strikethrough(&strike);
    // The length is stored in one byte, so longer names are cut to 255 bytes.
    const size_t n = std::min<size_t>(name ? SysStringLen(name) : 0, 255);
    const auto put = [&out](const void* p, size_t k) {
        const auto* b = static_cast<const BYTE*>(p);
        out.insert(out.end(), b, b + k);
    };
    out.push_back(1);
    // Numbers are copied in the machine's own byte order, and QxLoadFont reads them back the same
    // way.
    put(&weight, 2);
    put(&charset, 2);
    out.push_back(static_cast<BYTE>((italic ? 1 : 0) | (underline ? 2 : 0) | (strike ? 4 : 0)));
    put(&size.int64, 8);
    out.push_back(static_cast<BYTE>(n));
    put(name, n);
    SysFreeString(name);
    return out;
}

HRESULT QxLoadFont(const std::vector<BYTE>& bytes, IFont** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // The fixed part is 15 bytes, its last one at index 14 holding the name length. A font named
    // "Arial" therefore takes exactly 20 bytes.
    constexpr size_t kFixed = 1 + 2 + 2 + 1 + 8 + 1;
    // The size test must come first, as it makes the two index reads valid. Both truncated data
    // and trailing bytes are refused.
    if (bytes.size() < kFixed || bytes[0] != 1 || bytes.size() != kFixed + bytes[kFixed - 1])
        return E_INVALIDARG;
    OleFontState s;
    std::memcpy(&s.weight, &bytes[1], 2);
    std::memcpy(&s.charset, &bytes[3], 2);
    s.italic = (bytes[5] & 1) != 0;
    s.underline = (bytes[5] & 2) != 0;
    s.strike = (bytes[5] & 4) != 0;
    std::memcpy(&s.size.int64, &bytes[6], 8);
    s.name.assign(reinterpret_cast<const char*>(&bytes[kFixed]), bytes[kFixed - 1]);
    // Repeats the checks of put_Size and put_Weight, because the constructor takes the state as it
    // is.
    if (s.size.int64 <= 0 || s.weight < 0 || s.weight > 1000) return E_INVALIDARG;
    auto* font = new (std::nothrow) COleFont(std::move(s));
    if (!font) return E_OUTOFMEMORY;
    font->AddRef();
    *out = font;
    return S_OK;
}

// ---- CFontHolder ------------------------------------------------------------------------------------

CFontHolder::~CFontHolder()
{
    ReleaseFont();
}

void CFontHolder::InitializeFont(const FONTDESC* pFontDesc, IDispatch* pFontDispAmbient)
{
    ComPtr<IFont> ambient;
    // An ambient object that does not offer IFont is ignored, and the description is used instead.
    if (pFontDispAmbient &&
        SUCCEEDED(pFontDispAmbient->QueryInterface(IID_IFont, ambient.GetVoidAddressOf()))) {
        SetFont(ambient.Get());
        return;
    }
    // The creation below writes directly over m_pFont, so the old reference has to be given up
    // first.
    ReleaseFont();
    OleCreateFontIndirect(pFontDesc, IID_IFont, reinterpret_cast<void**>(&m_pFont));
}

void CFontHolder::SetFont(IFont* pNewFont)
{
    // The copy is made before the old font is released, so passing the holder's own m_pFont works.
    // If no copy results, the holder ends up empty.
    IFont* copy = nullptr;
    if (pNewFont)
        pNewFont->Clone(&copy);
    else
        OleCreateFontIndirect(nullptr, IID_IFont, reinterpret_cast<void**>(&copy));
    ReleaseFont();
    m_pFont = copy;
}

void CFontHolder::SetFontDispatch(IDispatch* pFontDisp)
{
    ComPtr<IFont> font;
    // A null object, or one without IFont, leaves font null, and SetFont then installs the
    // standard font.
    if (pFontDisp) pFontDisp->QueryInterface(IID_IFont, font.GetVoidAddressOf());
    SetFont(font.Get());
}

void CFontHolder::ReleaseFont()
{
    // The member is cleared before Release runs, so repeated calls, including the destructor's,
    // release only once.
    if (m_pFont) std::exchange(m_pFont, nullptr)->Release();
}

IDispatch* CFontHolder::GetFontDispatch() const
{
    IDispatch* disp = nullptr;
    // Answers null when the holder is empty.
    if (m_pFont) m_pFont->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&disp));
    return disp;
}

HFONT CFontHolder::GetFontHandle() const
{
    HFONT h = nullptr;
    // The handle still belongs to the font object, so callers must not delete it.
    if (m_pFont) m_pFont->get_hFont(&h);
    return h;
}

CFont* CFontHolder::Select(CDC* pDC)
{
    const HFONT h = GetFontHandle();
    if (!pDC || !h) return nullptr;
    // The caller should select the returned font back into the DC before this one is changed or
    // released, since either can delete the selected handle.
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(pDC->GetSafeHdc(), h)));
}

BOOL CFontHolder::GetLogFont(LOGFONT* font) const
{
    const HFONT h = GetFontHandle();
    // Succeeds only if the whole structure was filled; a null target or an empty holder gives
    // FALSE.
    return font && h && ::GetObject(h, sizeof(LOGFONT), font) == sizeof(LOGFONT);
}
