// Type information: ITypeInfo and ITypeLib over descriptions that interface headers register
// in the process (there are no type-library files), and the dispatch type information that
// CreateDispTypeInfo builds from an INTERFACEDATA, with DispGetIDsOfNames and DispInvoke, which
// calls the described virtual-table slot of an object. Argument types are known only at run
// time, so the call is made through libffi.
//
// Names are 8-bit OLECHAR texts. CC_STDCALL and CC_CDECL both stand for the platform's one
// calling convention.
#pragma once

#include "platform/core/Dispatch.h"

#ifndef VT_SAFEARRAY
#define VT_SAFEARRAY static_cast<VARTYPE>(27)
#endif
#ifndef VT_CARRAY
#define VT_CARRAY static_cast<VARTYPE>(28)
#endif
#ifndef VT_USERDEFINED
#define VT_USERDEFINED static_cast<VARTYPE>(29)
#endif

#define TYPE_E_ELEMENTNOTFOUND MakeHresult(0x8002802Bu)
#define TYPE_E_LIBNOTREGISTERED MakeHresult(0x8002801Du)
#define DISP_E_NONAMEDARGS MakeHresult(0x80020007u)

inline constexpr IID IID_ITypeInfo = QX_GUID("{00020401-0000-0000-C000-000000000046}");
inline constexpr IID IID_ITypeLib = QX_GUID("{00020402-0000-0000-C000-000000000046}");

using HREFTYPE = DWORD;

enum TYPEKIND : int {
    TKIND_ENUM = 0,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION,
    TKIND_MAX
};

enum CALLCONV : int {
    CC_FASTCALL = 0,
    CC_CDECL = 1,
    CC_MSCPASCAL = 2,
    CC_PASCAL = CC_MSCPASCAL,
    CC_MACPASCAL = 3,
    CC_STDCALL = 4,
    CC_FPFASTCALL = 5,
    CC_SYSCALL = 6,
    CC_MPWCDECL = 7,
    CC_MPWPASCAL = 8,
    CC_MAX = 9
};

enum FUNCKIND : int { FUNC_VIRTUAL = 0, FUNC_PUREVIRTUAL, FUNC_NONVIRTUAL, FUNC_STATIC, FUNC_DISPATCH };
enum INVOKEKIND : int {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8
};
enum VARKIND : int { VAR_PERINSTANCE = 0, VAR_STATIC, VAR_CONST, VAR_DISPATCH };
enum SYSKIND : int { SYS_WIN16 = 0, SYS_WIN32, SYS_MAC, SYS_WIN64 };

#define TYPEFLAG_FDISPATCHABLE 0x1000
#define TYPEFLAG_FDUAL 0x40

struct TYPEDESC {
    union {
        TYPEDESC* lptdesc; // VT_PTR, VT_SAFEARRAY: the pointed-to or element type
        HREFTYPE hreftype; // VT_USERDEFINED: GetRefTypeInfo's argument
    };
    VARTYPE vt;
};

struct PARAMDESC {
    PVOID pparamdescex;
    USHORT wParamFlags;
};

struct ELEMDESC {
    TYPEDESC tdesc;
    PARAMDESC paramdesc;
};

struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias; // TKIND_ALIAS: the aliased type
};

struct FUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    SHORT oVft;
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
};

struct VARDESC {
    MEMBERID memid;
    LPOLESTR lpstrSchema;
    ULONG oInst;
    ELEMDESC elemdescVar;
    WORD wVarFlags;
    VARKIND varkind;
};

struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};

// The description CreateDispTypeInfo takes.
struct PARAMDATA {
    OLECHAR* szName;
    VARTYPE vt;
};
struct METHODDATA {
    OLECHAR* szName;
    PARAMDATA* ppdata;
    DISPID dispid;
    UINT iMeth; // virtual-table slot
    CALLCONV cc;
    UINT cArgs;
    WORD wFlags; // DISPATCH_METHOD, DISPATCH_PROPERTYGET ...
    VARTYPE vtReturn;
};
struct INTERFACEDATA {
    METHODDATA* pmethdata;
    UINT cMembers;
};

struct ITypeLib;

struct ITypeInfo : IUnknown {
    QX_INTERFACE_IID(IID_ITypeInfo)
    STDMETHOD(GetTypeAttr)(TYPEATTR** attr) PURE;
    STDMETHOD_(void, ReleaseTypeAttr)(TYPEATTR* attr) PURE;
    STDMETHOD(GetFuncDesc)(UINT index, FUNCDESC** desc) PURE;
    STDMETHOD_(void, ReleaseFuncDesc)(FUNCDESC* desc) PURE;
    STDMETHOD(GetVarDesc)(UINT index, VARDESC** desc) PURE;
    STDMETHOD_(void, ReleaseVarDesc)(VARDESC* desc) PURE;
    // The member's name first, then its parameters' names.
    STDMETHOD(GetNames)(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) PURE;
    STDMETHOD(GetRefTypeInfo)(HREFTYPE href, ITypeInfo** out) PURE;
    STDMETHOD(GetContainingTypeLib)(ITypeLib** lib, UINT* index) PURE;
    STDMETHOD(GetIDsOfNames)(LPOLESTR* names, UINT count, MEMBERID* ids) PURE;
    // Calls the member on the object whose virtual table the type information describes.
    STDMETHOD(Invoke)
    (PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
     UINT* argError) PURE;
};

struct ITypeLib : IUnknown {
    QX_INTERFACE_IID(IID_ITypeLib)
    STDMETHOD_(UINT, GetTypeInfoCount)() PURE;
    STDMETHOD(GetTypeInfo)(UINT index, ITypeInfo** out) PURE;
    STDMETHOD(GetTypeInfoOfGuid)(REFGUID guid, ITypeInfo** out) PURE;
    STDMETHOD(GetLibAttr)(TLIBATTR** attr) PURE;
    STDMETHOD_(void, ReleaseTLibAttr)(TLIBATTR* attr) PURE;
};

// ---- descriptions registered by the interface headers --------------------------------------------

// A type as a description names it: the pointed-to or element type for VT_PTR and VT_SAFEARRAY,
// the referenced type's GUID for VT_USERDEFINED.
struct QxTypeSpec {
    VARTYPE vt = VT_EMPTY;
    const QxTypeSpec* inner = nullptr;
    const GUID* reference = nullptr;
};
struct QxParamDescription {
    const char* name;
    QxTypeSpec type;
};
struct QxFuncDescription {
    const char* name;
    MEMBERID memid;
    INVOKEKIND invkind;
    QxTypeSpec result;
    const QxParamDescription* params;
    int paramCount;
};
struct QxVarDescription {
    const char* name;
    MEMBERID memid;
    QxTypeSpec type;
};
// A dual interface lists only its own functions: the seven of IUnknown and IDispatch are put
// before them.
struct QxTypeDescription {
    GUID guid;
    const char* name;
    TYPEKIND kind;
    WORD flags;
    const QxFuncDescription* funcs;
    int funcCount;
    const QxVarDescription* vars;
    int varCount;
    QxTypeSpec alias; // TKIND_ALIAS
};
struct QxTypeLibDescription {
    GUID libid;
    WORD major;
    WORD minor;
    LCID lcid;
    const QxTypeDescription* const* types;
    int typeCount;
};

// The description stays the caller's (a static table); a library registered again replaces the
// earlier description. TRUE, so that a header can register from an initialiser.
bool QxRegisterTypeLib(const QxTypeLibDescription* library);
void QxUnregisterTypeLib(REFGUID libid);

// A registered library of that identifier and major version with a minor version at least the
// one asked for; TYPE_E_LIBNOTREGISTERED when there is none.
HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** out);

// The type information of a type any registered library describes; TYPE_E_ELEMENTNOTFOUND when
// none does.
HRESULT QxGetTypeInfoOfGuid(REFGUID guid, ITypeInfo** out);

// Copies the description: the caller's INTERFACEDATA may go once this returns.
HRESULT CreateDispTypeInfo(const INTERFACEDATA* data, LCID lcid, ITypeInfo** out);
HRESULT DispGetIDsOfNames(ITypeInfo* info, LPOLESTR* names, UINT count, DISPID* ids);
// Only type information made by CreateDispTypeInfo calls a slot: an id it does not describe for
// these flags gives DISP_E_MEMBERNOTFOUND, another argument count DISP_E_BADPARAMCOUNT.
HRESULT DispInvoke(PVOID instance, ITypeInfo* info, DISPID id, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argError);
