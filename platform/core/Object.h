// Run-time class information and the common base of the framework's objects.
#pragma once

#include "platform/core/Exception.h"
#include "platform/core/wintypes.h"

class CArchive;
class CObject;

// One constant record per class. Its address is the class's identity, so two records with the same
// name are still different classes.
struct QX_EXPORT CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; // 0xFFFF for classes that are not serialisable
    // Null for classes implemented with IMPLEMENT_DYNAMIC; CreateObject() then answers null.
    CObject* (*m_pfnCreateObject)();
    // Null ends the chain; CObject's own record has it so.
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class (owned by the caller), or null when the class is not creatable.
    CObject* CreateObject() const;
    // A class counts as derived from itself; a null base answers FALSE.
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;

    // Classes made creatable by IMPLEMENT_DYNCREATE or IMPLEMENT_SERIAL, looked up by name.
    static CRuntimeClass* FromName(LPCSTR className);
    // Answers null for a null name and for a class that never registered, IMPLEMENT_DYNAMIC ones
    // included.
    static CObject* CreateObject(LPCSTR className);
};

class QX_EXPORT CObject {
public:
    virtual ~CObject();
    // A derived class without one of the DECLARE_ macros inherits this answer and so reports its
    // nearest base that has one.
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}

    // Starts from the virtual GetRuntimeClass(), so the object's real class decides, not the type
    // of the pointer it is called through.
    BOOL IsKindOf(const CRuntimeClass* cls) const;
    BOOL IsSerializable() const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;

public:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// Adds a creatable class to the name table; used by the IMPLEMENT_ macros.
struct QX_EXPORT CRuntimeClassRegistrar {
    explicit CRuntimeClassRegistrar(const CRuntimeClass* cls);
};

// Casts const away only to fit the non-const pointer types; the record is a constant object and
// must not be written through the result.
#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

// Leaves the access at public: members declared after it are public until the next access
// specifier.
#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static const CRuntimeClass class##class_name;                                                            \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* CreateObject();

// Declares the same members as DECLARE_DYNCREATE; only the schema given in IMPLEMENT_SERIAL tells
// the two apart.
#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// The base must have its own record, so it is CObject or a class with a DECLARE_ macro. Only the
// base record's address is taken, so the order in which source files initialise does not matter
// here.
#define QX_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, create)                                     \
    const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)),  \
                                                         schema, create, RUNTIME_CLASS(base_name)};          \
    CRuntimeClass* class_name::GetRuntimeClass() const                                                       \
    {                                                                                                        \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_name)                                                             \
    QX_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFFu, nullptr)

// Needs a default constructor, and belongs in one source file at namespace scope with an
// unqualified class name, because the name is pasted into identifiers. The class can be found by
// name only after that file's static initialisation has run the registrar.
#define IMPLEMENT_DYNCREATE(class_name, base_name)                                                           \
    CObject* class_name::CreateObject()                                                                      \
    {                                                                                                        \
        return new class_name;                                                                               \
    }                                                                                                        \
    QX_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFFu, class_name::CreateObject)                      \
    static const CRuntimeClassRegistrar qxRegisterClass_##class_name(RUNTIME_CLASS(class_name));

// The schema must not be 0xFFFF, which IsSerializable() reads as not serialisable; schema 1, for
// example, answers TRUE.
#define IMPLEMENT_SERIAL(class_name, base_name, schema)                                                      \
    CObject* class_name::CreateObject()                                                                      \
    {                                                                                                        \
        return new class_name;                                                                               \
    }                                                                                                        \
    QX_IMPLEMENT_RUNTIMECLASS(class_name, base_name, static_cast<UINT>(schema), class_name::CreateObject)    \
    static const CRuntimeClassRegistrar qxRegisterClass_##class_name(RUNTIME_CLASS(class_name));
