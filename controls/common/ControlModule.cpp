#include "controls/common/ControlModule.h"

#include <string>

#include "platform/core/Registry.h"

namespace {

// Sets the default value of HKEY_CLASSES_ROOT\<path>, creating the key; no text leaves it empty.
bool WriteKey(const std::string& path, const char* text)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    if (text) {
        const std::string value = text;
        ok = RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

} // namespace

CQXControlModule::CQXControlModule(const QXControlModuleInfo& info)
    : m_info(info),
      m_classes{
          {info.identity->clsid, info.identity->progId, nullptr, info.typeName, "Apartment",
           info.createControl, info.identity->libid},
          // The page carries its ProgID but registers none.
          {info.identity->pageClsid, nullptr, nullptr, info.pageName, "Apartment", info.createPage},
      },
      m_server(m_classes, info.version, info.niceName)
{}

CString CQXControlModule::TypeLibVersion() const
{
    CString version;
    version.Format("%u.%u", unsigned(m_info.identity->majorVersion), unsigned(m_info.identity->minorVersion));
    return version;
}

HRESULT CQXControlModule::RegisterServer(const void* anchor)
{
    const QXControlIdentity& id = *m_info.identity;
    if (!id.libid || FAILED(RegisterTypeLibKey(*id.libid, TypeLibVersion(), id.libHelp)))
        return QX_SELFREG_E_TYPELIB;
    const CString path = GetModulePathOf(anchor);
    if (path.IsEmpty() || !id.clsid || !id.pageClsid) return QX_SELFREG_E_CLASS;
    if (FAILED(m_server.RegisterServer(anchor))) return QX_SELFREG_E_CLASS;
    return RegisterControlKeys(path);
}

HRESULT CQXControlModule::RegisterControlKeys(const CString& modulePath)
{
    const std::string key = "CLSID\\" + GuidToString(*m_info.identity->clsid).str();
    CString toolbox, misc;
    toolbox.Format("%s, %u", modulePath.GetString(), m_info.toolboxBitmap);
    misc.Format("%lu", static_cast<unsigned long>(m_info.miscStatus));
    const bool ok = WriteKey(key + "\\Control", nullptr) && WriteKey(key + "\\ToolboxBitmap32", toolbox) &&
                    WriteKey(key + "\\MiscStatus", "0") && WriteKey(key + "\\MiscStatus\\1", misc) &&
                    WriteKey(key + "\\Version", TypeLibVersion());
    return ok ? S_OK : QX_SELFREG_E_CLASS;
}

HRESULT CQXControlModule::UnregisterServer()
{
    const QXControlIdentity& id = *m_info.identity;
    if (!id.libid || FAILED(UnregisterTypeLibKey(*id.libid))) return QX_SELFREG_E_TYPELIB;
    return SUCCEEDED(m_server.UnregisterServer()) ? S_OK : QX_SELFREG_E_CLASS;
}
