// CDispSinkTypeInfo: the dispatch type information of an event sink, built at run time from the
// event interface's registered type information. Every method of the event interface is
// described as a method of the sink's own virtual table (the slot after Invoke onwards), so that
// DispInvoke can call the sink's own methods by dispatch id. Nothing in it is specific to one
// event interface.
#pragma once

#include "platform/core/TypeInfo.h"

class CDispSinkTypeInfo {
public:
    // The sinks pass CC_STDCALL.
    explicit CDispSinkTypeInfo(CALLCONV callingConvention = CC_STDCALL);
    ~CDispSinkTypeInfo();
    CDispSinkTypeInfo(const CDispSinkTypeInfo&) = delete;
    CDispSinkTypeInfo& operator=(const CDispSinkTypeInfo&) = delete;

    // Builds the method descriptions of the source (functions only) and holds the created
    // dispatch type information instead of the source. E_INVALIDARG for a source while type
    // information is held already, and for no source when none is held.
    HRESULT Attach(ITypeInfo* source);
    // The dispatch type information of the descriptions built so far, in the locale of the held
    // source's type library.
    HRESULT CreateTypeInfo(ITypeInfo** out);
    // A given source replaces the held one. With variables, each variable becomes a property
    // get and a property put.
    HRESULT BuildInterfaceData(ITypeInfo* source, BOOL withVariables);
    void Clear();

    // The variant type of a described type; with keepInterfaces a pointer to an interface stays
    // the interface type.
    static VARTYPE VarTypeFromTypeDesc(const TYPEDESC* desc, ITypeInfo* info, BOOL keepInterfaces);

    ITypeInfo* GetTypeInfo() const { return m_pTypeInfo; }
    const METHODDATA* GetMethods() const { return m_pMethods; }
    int GetMethodCount() const { return m_nMethods; }

private:
    void FreeMethods();

    METHODDATA* m_pMethods = nullptr;
    int m_nMethods = 0;
    ITypeInfo* m_pTypeInfo = nullptr;
    CALLCONV m_CallConv;
};
