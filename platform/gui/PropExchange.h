// Persisting a control's properties: one DoPropExchange serves loading, saving and resetting, in
// a streamed form (values in exchange order) or a keyed form (a property bag, values by name).
//
// The streamed form is a run of records, little-endian, in the order of the exchange:
//   [WORD vt][value]   VT_I2 2 bytes, VT_I4/VT_UI4 4, VT_BOOL 2 (-1/0), VT_R4 4, VT_R8 8, VT_CY 8,
//                      VT_UI1 1, VT_I8 8, VT_BSTR a DWORD byte count and the bytes
// Fonts and pictures are VT_BSTR records holding their own bytes. A record of another type than
// the one asked for fails that exchange and is left unread.
//
// In the keyed form a name that the same exchange uses again is kept apart as "name#2", "name#3"
// …, so the second value under one name does not overwrite the first.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/OleControlTypes.h"

class CFontHolder;
class CPictureHolder;
struct FONTDESC;

class QXGUI_API CPropExchange {
public:
    virtual ~CPropExchange();
    CPropExchange(const CPropExchange&) = delete;
    CPropExchange& operator=(const CPropExchange&) = delete;

    BOOL IsLoading() const { return m_bLoading; }
    // The version found on loading (the default when none was found), or the one being saved.
    DWORD GetVersion() const { return m_dwVersion; }

    // "_Version": loading reads it into dwVersionLoaded (the default when missing); saving
    // writes the default when bConvert, else the version that was loaded.
    virtual BOOL ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert);
    // One value. pvProp and pvDefault point to the C type of vtProp: VT_I2 SHORT, VT_UI2 USHORT,
    // VT_I4 LONG, VT_UI4 ULONG, VT_BOOL BOOL, VT_UI1 BYTE, VT_R4 float, VT_R8 double, VT_CY CY,
    // VT_I8 LONGLONG, VT_BSTR CString. A value that cannot be loaded takes the default (when
    // given) and answers FALSE.
    BOOL ExchangeProp(LPCSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault = nullptr);
    // Raw bytes under one name (fonts, pictures, blobs).
    BOOL ExchangeBytes(LPCSTR pszPropName, std::vector<BYTE>& bytes);

protected:
    explicit CPropExchange(BOOL loading) : m_bLoading(loading) {}
    // A value of type vt under the name (the keyed forms' key), into *out; FALSE when absent or
    // of another type.
    virtual BOOL ReadValue(LPCSTR key, VARTYPE vt, VARIANT* out) = 0;
    virtual BOOL WriteValue(LPCSTR key, const VARIANT& value) = 0;
    // The key a name stands under the n-th time it is exchanged.
    CString NextKey(LPCSTR name);

    BOOL m_bLoading;
    DWORD m_dwVersion = 0;

private:
    std::map<std::string, int> m_uses;
};

// The streamed form.
class QXGUI_API CStreamPropExchange : public CPropExchange {
public:
    // Loading from bytes the caller keeps until the exchange ends.
    CStreamPropExchange(const BYTE* data, size_t size);
    // Saving.
    CStreamPropExchange();
    const std::vector<BYTE>& GetBytes() const { return m_out; }

protected:
    BOOL ReadValue(LPCSTR key, VARTYPE vt, VARIANT* out) override;
    BOOL WriteValue(LPCSTR key, const VARIANT& value) override;

private:
    const BYTE* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    std::vector<BYTE> m_out;
};

// The keyed form over a property bag.
class QXGUI_API CKeyedPropExchange : public CPropExchange {
public:
    CKeyedPropExchange(IPropertyBag* bag, BOOL loading);

protected:
    BOOL ReadValue(LPCSTR key, VARTYPE vt, VARIANT* out) override;
    BOOL WriteValue(LPCSTR key, const VARIANT& value) override;

private:
    ComPtr<IPropertyBag> m_bag;
};

// Resetting: every property takes its default (the exchange counts as loading and succeeds).
class QXGUI_API CResetPropExchange : public CPropExchange {
public:
    CResetPropExchange() : CPropExchange(TRUE) {}
    BOOL ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert) override;

protected:
    BOOL ReadValue(LPCSTR, VARTYPE, VARIANT*) override { return FALSE; }
    BOOL WriteValue(LPCSTR, const VARIANT&) override { return FALSE; }
};

// An in-memory property bag: names compare without regard to case and keep their order.
class QXGUI_API CQxPropertyBag : public IPropertyBag {
public:
    static ComPtr<CQxPropertyBag> Create();

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* var, IErrorLog* log) override;
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* var) override;

    struct Entry {
        CString name;
        CComVariant value;
    };
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    CQxPropertyBag() = default;
    virtual ~CQxPropertyBag() = default;
    std::atomic<ULONG> m_refs{0};
    std::vector<Entry> m_entries;
};

// ---- the exchange functions a control's DoPropExchange calls ---------------------------------------
// With a default, a value that cannot be loaded takes it; without, it is left as it was.
QXGUI_API BOOL PX_Bool(CPropExchange* pPX, LPCSTR pszPropName, BOOL& bValue);
QXGUI_API BOOL PX_Bool(CPropExchange* pPX, LPCSTR pszPropName, BOOL& bValue, BOOL bDefault);
QXGUI_API BOOL PX_Short(CPropExchange* pPX, LPCSTR pszPropName, short& sValue);
QXGUI_API BOOL PX_Short(CPropExchange* pPX, LPCSTR pszPropName, short& sValue, short sDefault);
QXGUI_API BOOL PX_UShort(CPropExchange* pPX, LPCSTR pszPropName, USHORT& usValue, USHORT usDefault);
QXGUI_API BOOL PX_Long(CPropExchange* pPX, LPCSTR pszPropName, LONG& lValue);
QXGUI_API BOOL PX_Long(CPropExchange* pPX, LPCSTR pszPropName, LONG& lValue, LONG lDefault);
QXGUI_API BOOL PX_ULong(CPropExchange* pPX, LPCSTR pszPropName, ULONG& ulValue, ULONG ulDefault);
QXGUI_API BOOL PX_Color(CPropExchange* pPX, LPCSTR pszPropName, OLE_COLOR& clrValue);
QXGUI_API BOOL PX_Color(CPropExchange* pPX, LPCSTR pszPropName, OLE_COLOR& clrValue, OLE_COLOR clrDefault);
QXGUI_API BOOL PX_Float(CPropExchange* pPX, LPCSTR pszPropName, float& floatValue, float floatDefault);
QXGUI_API BOOL PX_Double(CPropExchange* pPX, LPCSTR pszPropName, double& doubleValue);
QXGUI_API BOOL PX_Double(CPropExchange* pPX, LPCSTR pszPropName, double& doubleValue, double doubleDefault);
QXGUI_API BOOL PX_Currency(CPropExchange* pPX, LPCSTR pszPropName, CY& cyValue, CY cyDefault);
QXGUI_API BOOL PX_String(CPropExchange* pPX, LPCSTR pszPropName, CString& strValue);
QXGUI_API BOOL PX_String(CPropExchange* pPX, LPCSTR pszPropName, CString& strValue,
                         const CString& strDefault);
// A font: loading a font that is missing gives the default description, else the ambient font.
QXGUI_API BOOL PX_Font(CPropExchange* pPX, LPCSTR pszPropName, CFontHolder& font,
                       const FONTDESC* pFontDesc = nullptr, IDispatch* pFontDispAmbient = nullptr);
// A picture, persisted as a .bmp (none: no bytes); a missing one leaves the holder empty.
QXGUI_API BOOL PX_Picture(CPropExchange* pPX, LPCSTR pszPropName, CPictureHolder& pict);
// A block of bytes in a movable global block (null: none); the holder's old block is freed.
QXGUI_API BOOL PX_Blob(CPropExchange* pPX, LPCSTR pszPropName, HGLOBAL& hBlob,
                       HGLOBAL hBlobDefault = nullptr);
