/*
 * Links each class record to its base through m_pBaseClass, so type tests walk that chain and
 * compare record addresses, not names. Registrar objects add creatable classes to one table shared
 * by the whole process, and lookup by name scans it under its lock before the found record's
 * factory makes the object.
 */
#include "platform/core/Object.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct ClassTable {
    std::mutex lock;
    std::vector<const CRuntimeClass*> classes;
};

ClassTable& Classes()
{
    // Built on first use, so a registrar running during another source file's static
    // initialisation finds the table ready whatever the order.
    static ClassTable table;
    return table;
}

} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFFu, nullptr,
                                             nullptr};

CObject::~CObject() = default;

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFFu ? TRUE : FALSE;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className)
{
    if (!className) return nullptr;
    ClassTable& table = Classes();
    std::lock_guard guard(table.lock);
    // Scans in registration order: with duplicate names the class registered first wins.
    for (const CRuntimeClass* c : table.classes)
        if (std::strcmp(c->m_lpszClassName, className) == 0) return const_cast<CRuntimeClass*>(c);
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR className)
{
    const CRuntimeClass* c = FromName(className);
    return c ? c->CreateObject() : nullptr;
}

CRuntimeClassRegistrar::CRuntimeClassRegistrar(const CRuntimeClass* cls)
{
    ClassTable& table = Classes();
    std::lock_guard guard(table.lock);
    table.classes.push_back(cls);
}
