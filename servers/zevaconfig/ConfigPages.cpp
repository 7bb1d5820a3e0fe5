// The page object of each of the server's views.
#include "servers/zevaconfig/EditEmailPagerSettings.h"
#include "servers/zevaconfig/EditFetchlink.h"
#include "servers/zevaconfig/EditProgramSettings.h"
#include "servers/zevaconfig/OtherOnlineTutorials.h"
#include "servers/zevaconfig/ZEVAConfigImp.h"

std::unique_ptr<CEditConfigBase> MakeConfigPage(WORD group, WORD item)
{
    switch (CZEVAConfigImp::SlotOf(static_cast<DWORD>(group) | static_cast<DWORD>(item) << 16)) {
    case kPageProgramSettings: return std::make_unique<CEditProgramSettings>();
    case kPageEmailSettings: return std::make_unique<CEditEmailPagerSettings>();
    case kPageFetchlink: return std::make_unique<CEditFetchlink>();
    case kPageOnlineTutorials: return std::make_unique<COtherOnlineTutorials>();
    default: return nullptr;
    }
}
