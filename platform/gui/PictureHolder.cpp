/*
 * Implements a picture object around a bitmap handle or nothing, and the holder through which a
 * control creates, shares, draws and persists one. The factory function checks the description and
 * hands out one reference to a new object, which answers through IPicture and by dispatch id from
 * the same fields. The holder keeps a counted reference in m_pPict; its setters obtain the new
 * picture first and release the old one afterwards. Saving goes from the picture's handle to BMP
 * bytes, and loading decodes such bytes into a bitmap that the new picture owns.
 */
#include "platform/gui/PictureHolder.h"

#include "platform/core/ComModule.h"
#include "platform/gui/BmpFile.h"
#include "platform/gui/DC.h"

namespace {

struct OlePictMember {
    const char* name;
    DISPID id;
};
// The ids match the cases in Invoke, so an entry added here needs a case there.
constexpr OlePictMember kOlePictMembers[] = {
    {"Handle", DISPID_PICT_HANDLE}, {"hPal", DISPID_PICT_HPAL},     {"Type", DISPID_PICT_TYPE},
    {"Width", DISPID_PICT_WIDTH},   {"Height", DISPID_PICT_HEIGHT},
};

// The fields are fixed at construction. With own false the bitmap must outlive the object, which
// goes on using the handle to draw and to answer callers.
class COlePicture : public CComNoTypeInfoObject<IPicture, IDispatch> {
public:
    COlePicture(SHORT type, HBITMAP bitmap, HPALETTE palette, BOOL own)
        : m_type(type), m_bitmap(bitmap), m_palette(palette), m_own(own)
    {
        BITMAP bm{};
        // GetObject returns the number of bytes written, so an empty picture or a bad handle keeps
        // the size at 0 by 0.
        if (m_bitmap && GetObject(m_bitmap, sizeof bm, &bm) == sizeof bm)
            m_size = QxPixelsToHimetric(SIZE{bm.bmWidth, bm.bmHeight});
    }
    ~COlePicture() override
    {
        if (m_own && m_bitmap) DeleteObject(m_bitmap);
    }

    STDMETHODIMP get_Handle(OLE_HANDLE* h) override
    {
        if (!h) return E_POINTER;
        *h = reinterpret_cast<OLE_HANDLE>(m_bitmap);
        return S_OK;
    }
    STDMETHODIMP get_Type(SHORT* t) override
    {
        if (!t) return E_POINTER;
        *t = m_type;
        return S_OK;
    }
    STDMETHODIMP get_Width(OLE_XSIZE_HIMETRIC* w) override
    {
        if (!w) return E_POINTER;
        *w = m_size.cx;
        return S_OK;
    }
    STDMETHODIMP get_Height(OLE_YSIZE_HIMETRIC* h) override
    {
        if (!h) return E_POINTER;
        *h = m_size.cy;
        return S_OK;
    }
    STDMETHODIMP Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy) override
    {
        if (!dc) return E_INVALIDARG;
        // An empty picture draws nothing and still succeeds.
        if (m_type != PICTYPE_BITMAP || !m_bitmap) return S_OK;
        // StretchBlt wants the source extent in pixels, so the stored HIMETRIC size is converted
        // back.
        const SIZE px = QxHimetricToPixels(m_size);
        const HDC mem = CreateCompatibleDC(dc);
        if (!mem) return E_FAIL;
        const HGDIOBJ old = SelectObject(mem, m_bitmap);
        const BOOL ok = StretchBlt(dc, x, y, cx, cy, mem, 0, 0, px.cx, px.cy, SRCCOPY);
        // The bitmap is selected out before the DC goes, because it can be in only one memory DC
        // at a time and may be drawn again.
        SelectObject(mem, old);
        DeleteDC(mem);
        return ok ? S_OK : E_FAIL;
    }

    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return DispatchIdsOfNamesIn(kOlePictMembers, names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        // A put carries neither flag, so the properties are read-only by dispatch; a get sent as a
        // method call is accepted too.
        if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return DISP_E_MEMBERNOTFOUND;
        CComVariant v;
        switch (id) {
        case DISPID_PICT_HANDLE:
            v.vt = VT_UI4, v.ulVal = static_cast<ULONG>(reinterpret_cast<uintptr_t>(m_bitmap));
            break;
        case DISPID_PICT_HPAL:
            v.vt = VT_UI4, v.ulVal = static_cast<ULONG>(reinterpret_cast<uintptr_t>(m_palette));
            break;
        case DISPID_PICT_TYPE: v.vt = VT_I2, v.iVal = m_type; break;
        case DISPID_PICT_WIDTH: v.vt = VT_I4, v.lVal = m_size.cx; break;
        case DISPID_PICT_HEIGHT: v.vt = VT_I4, v.lVal = m_size.cy; break;
        default: return DISP_E_MEMBERNOTFOUND;
        }
        return result ? v.Detach(result) : S_OK;
    }

protected:
    void* QueryExtraInterface(REFIID iid) override
    {
        // IPictureDisp is IDispatch under another IID, so the dispatch interface answers for it.
        return iid == IID_IPictureDisp ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    SHORT m_type;
    HBITMAP m_bitmap;
    HPALETTE m_palette;
    BOOL m_own;
    SIZE m_size{};
};

} // namespace

HRESULT OleCreatePictureIndirect(const PICTDESC* desc, REFIID iid, BOOL own, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    SHORT type = PICTYPE_NONE;
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    // A null description makes an empty picture, the same as PICTYPE_NONE.
    if (desc) {
        if (desc->picType != PICTYPE_NONE && desc->picType != PICTYPE_BITMAP) return E_NOTIMPL;
        type = static_cast<SHORT>(desc->picType);
        if (type == PICTYPE_BITMAP) {
            if (!desc->bmp.hbitmap) return E_INVALIDARG;
            bitmap = desc->bmp.hbitmap;
            palette = desc->bmp.hpal;
        }
    }
    auto* pict = new (std::nothrow) COlePicture(type, bitmap, palette, own);
    if (!pict) return E_OUTOFMEMORY;
    // This temporary reference keeps the object alive across QueryInterface. After the Release
    // below, the caller's reference is the one that remains.
    pict->AddRef();
    const HRESULT hr = pict->QueryInterface(iid, out);
    pict->Release();
    return hr;
}

CPictureHolder::~CPictureHolder()
{
    if (m_pPict) m_pPict->Release();
}

BOOL CPictureHolder::CreateEmpty()
{
    PICTDESC d{};
    d.cbSizeofstruct = sizeof d;
    d.picType = PICTYPE_NONE;
    IPicture* p = nullptr;
    // On failure the current picture stays in place.
    if (FAILED(OleCreatePictureIndirect(&d, IID_IPicture, FALSE, reinterpret_cast<void**>(&p)))) return FALSE;
    if (m_pPict) m_pPict->Release();
    m_pPict = p;
    return TRUE;
}

BOOL CPictureHolder::CreateFromBitmap(HBITMAP hbm, HPALETTE hpal, BOOL bTransferOwnership)
{
    PICTDESC d{};
    d.cbSizeofstruct = sizeof d;
    // A null bitmap becomes an empty picture here, since the factory refuses PICTYPE_BITMAP
    // without a handle.
    d.picType = hbm ? PICTYPE_BITMAP : PICTYPE_NONE;
    d.bmp.hbitmap = hbm;
    d.bmp.hpal = hpal;
    IPicture* p = nullptr;
    if (FAILED(OleCreatePictureIndirect(&d, IID_IPicture, bTransferOwnership, reinterpret_cast<void**>(&p))))
        return FALSE;
    if (m_pPict) m_pPict->Release();
    m_pPict = p;
    return TRUE;
}

BOOL CPictureHolder::CreateFromBitmap(CBitmap* pBitmap, BOOL bTransferOwnership)
{
    if (!pBitmap) return CreateEmpty();
    // On transfer the CBitmap gives up its handle, so that it and the picture do not both delete
    // it. Otherwise the bitmap must outlive the picture.
    const HBITMAP h = static_cast<HBITMAP>(bTransferOwnership ? pBitmap->Detach() : pBitmap->GetSafeHandle());
    return CreateFromBitmap(h, nullptr, bTransferOwnership);
}

short CPictureHolder::GetType() const
{
    // The starting value -1 is the answer when there is no picture at all, as opposed to 0 for an
    // empty one.
    SHORT t = PICTYPE_UNINITIALIZED;
    if (m_pPict) m_pPict->get_Type(&t);
    return t;
}

IDispatch* CPictureHolder::GetPictureDispatch() const
{
    IDispatch* d = nullptr;
    if (m_pPict) m_pPict->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(&d));
    return d;
}

void CPictureHolder::SetPictureDispatch(IDispatch* pDisp)
{
    IPicture* p = nullptr;
    // An object without IPicture leaves p null, so the holder ends up with no picture.
    if (pDisp) pDisp->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&p));
    if (m_pPict) m_pPict->Release();
    m_pPict = p;
}

void CPictureHolder::Render(CDC* pDC, const RECT& rcRender, const RECT&)
{
    if (m_pPict && pDC)
        m_pPict->Render(pDC->GetSafeHdc(), rcRender.left, rcRender.top, rcRender.right - rcRender.left,
                        rcRender.bottom - rcRender.top);
}

std::vector<BYTE> CPictureHolder::Save() const
{
    OLE_HANDLE h = 0;
    // GetType answers PICTYPE_BITMAP only when m_pPict is set, so the dereference after it depends
    // on this order of tests.
    if (GetType() != PICTYPE_BITMAP || FAILED(m_pPict->get_Handle(&h)) || !h) return {};
    return QxEncodeBmp(reinterpret_cast<HBITMAP>(h));
}

BOOL CPictureHolder::Load(const std::vector<BYTE>& bytes)
{
    // Save gives no bytes for an empty picture, and this turns them back into one.
    if (bytes.empty()) return CreateEmpty();
    const HBITMAP bitmap = QxDecodeBmp(bytes.data(), bytes.size());
    if (!bitmap) return FALSE;
    // The decoded bitmap has no other owner, so the picture takes it.
    return CreateFromBitmap(bitmap, nullptr, TRUE);
}
