#include "patchpilot/PatchpilotRegistration.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "interfaces/IPatchpilot.h"
#include "platform/core/Com.h"
#include "platform/core/Process.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

TEST(PatchpilotCommandLine, TheFirstStartSwitchDecides)
{
    const struct {
        std::vector<CString> arguments;
        ePatchpilotStart start;
    } cases[] = {
        {{}, ePatchpilotStart::Run},
        {{"/Automation"}, ePatchpilotStart::Automation},
        {{"-Embedding"}, ePatchpilotStart::Automation},
        {{"/regserver"}, ePatchpilotStart::Register},
        {{"/Register"}, ePatchpilotStart::Register},
        {{"/UNREGSERVER"}, ePatchpilotStart::Unregister},
        {{"/Unregister", "/Regserver"}, ePatchpilotStart::Unregister},
        {{"Regserver"}, ePatchpilotStart::Run}, // a parameter, not a switch
        {{"/Other", "/Automation"}, ePatchpilotStart::Automation},
        {{"/Automationx"}, ePatchpilotStart::Run},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments[0].GetString());
        EXPECT_EQ(ParsePatchpilotCommandLine(c.arguments), c.start);
    }
}

TEST(PatchpilotRegistration, WritesTheLocalServerTheProgIdsAndTheLibraryAndRemovesExactlyThem)
{
    TempRegistry registry;
    const std::string clsid = "CLSID\\" + GuidToString(CLSID_Patchpilot).str();
    // A stale in-process entry is replaced, and an unrelated class stays.
    RegSetKeyValue(HKEY_CLASSES_ROOT, (clsid + "\\InprocServer32").c_str(), nullptr, REG_SZ, "/tmp/x.so", 10);
    RegSetKeyValue(HKEY_CLASSES_ROOT, "Other.Application\\CLSID", nullptr, REG_SZ, "{x}", 4);
    const CString program = GetProgramFile();
    ASSERT_EQ(RegisterPatchpilot(program), S_OK);
    EXPECT_EQ(comtest::ReadClassesKeyValue(clsid + "\\LocalServer32"), program.str());
    EXPECT_EQ(comtest::ReadClassesKeyValue(clsid + "\\InprocServer32"), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue(clsid + "\\ProgID"), "Patchpilot.Application.1");
    EXPECT_EQ(comtest::ReadClassesKeyValue(clsid + "\\VersionIndependentProgID"), "Patchpilot.Application");
    EXPECT_EQ(comtest::ReadClassesKeyValue(clsid + "\\TypeLib"), "{3B1A760C-F562-4AC9-91AA-2EB807E81491}");
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\{3B1A760C-F562-4AC9-91AA-2EB807E81491}\\1.0"),
              "PatchpilotLib");
    CLSID found{};
    ASSERT_EQ(CLSIDFromProgID("Patchpilot.Application", &found), S_OK);
    EXPECT_EQ(found, CLSID_Patchpilot);

    ASSERT_EQ(UnregisterPatchpilot(), S_OK);
    for (const std::string& key :
         {clsid, std::string("Patchpilot.Application"), std::string("Patchpilot.Application.1"),
          std::string("TypeLib\\{3B1A760C-F562-4AC9-91AA-2EB807E81491}")})
        EXPECT_EQ(comtest::ReadClassesKeyValue(key), "(missing)") << key;
    EXPECT_EQ(comtest::ReadClassesKeyValue("Other.Application\\CLSID"), "{x}");
    // Removing what is not there is no failure; a program that does not exist is not registered.
    EXPECT_EQ(UnregisterPatchpilot(), S_OK);
    EXPECT_EQ(RegisterPatchpilot("/nonexistent/Patchpilot"), E_INVALIDARG);
    EXPECT_EQ(comtest::ReadClassesKeyValue(clsid), "(missing)");
}

} // namespace
