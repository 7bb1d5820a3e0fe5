// The application profile of the module in effect (AfxGetModuleState): settings below
// HKEY_CURRENT_USER\Software\<company>\<profile name>\<section>. Reading never creates a key.
// Before SetRegistryKey a module has no profile: reads give their defaults, writes fail.
#pragma once

#include <vector>

#include "platform/module/ModuleState.h"

// Names the company key; the profile name becomes the application name.
QX_MODULE_LOCAL void SetRegistryKey(LPCSTR company);
// "Software\<company>\<profile name>", empty before SetRegistryKey.
QX_MODULE_LOCAL CString GetAppRegistryKeyPath();

// A REG_DWORD entry, else the default.
QX_MODULE_LOCAL UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
// A REG_SZ (or unexpanded REG_EXPAND_SZ) entry, else the default (empty for NULL).
QX_MODULE_LOCAL CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
// A REG_BINARY entry in a new[] buffer that the caller frees with delete[]; FALSE (and NULL, 0)
// when missing.
QX_MODULE_LOCAL BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, BYTE** data, UINT* bytes);
QX_MODULE_LOCAL BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, std::vector<BYTE>& data);

QX_MODULE_LOCAL BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
// A NULL entry deletes the section; a NULL value deletes the entry.
QX_MODULE_LOCAL BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
QX_MODULE_LOCAL BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes);
