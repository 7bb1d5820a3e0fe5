// The start-up's part of keeping the install current: the list of files the updater keeps up to
// date and their minimum versions, a waiting update installed by the updater, and, on the first
// start after an installation, the servers registered again.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/String.h"

// The servers registered again on the first start, in this order.
const std::vector<const char*>& GetRegisteredModuleNames();

// Writes the updater's file list into "SoftwareUpdate" of the program's and the data-retrieval
// program's keys, and raises the minimum versions that are lower. programFile: empty for the
// running program.
void RegisterUpdateFiles(const CString& programFile = CString());

// Lets the updater install a waiting update and close its dialog. An updater that cannot be
// created ends the step without a message.
void CheckAutoUpdate(const CString& programFile = CString());

// When "Settings"/"ModuleRegistration" is not 2: every installed server of the list is registered
// again from the module folder (empty: the install's), then the value becomes 2.
void CheckModuleRegistration(const CString& moduleFolder = CString());
// The dialogs' controls come with the program: each installed control module whose class the
// store does not name at its installed path is registered from the module folder (empty: the
// install's). Cheap when they are: only the store is read.
void CheckControlRegistration(const CString& moduleFolder = CString());
// Unregisters and registers folder + name's module silently, in this process.
void RegisterModule(const CString& moduleName, const CString& folder);

// How a module is registered (reg 1) or unregistered (reg 0): in this process unless a test sets
// its own. Answers the previous one; an empty one restores the default.
using ModuleRegistrar = std::function<int(const CString& path, int reg)>;
ModuleRegistrar SetModuleRegistrar(ModuleRegistrar registrar);
