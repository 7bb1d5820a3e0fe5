// The page object of each of the server's views.
#include "servers/zevaconfig/EditAdvTrainingOptions.h"
#include "servers/zevaconfig/EditDataProcessing.h"
#include "servers/zevaconfig/EditDisplayAndFormatting.h"
#include "servers/zevaconfig/EditEmailPagerSettings.h"
#include "servers/zevaconfig/EditFetchlink.h"
#include "servers/zevaconfig/EditGeneticParams.h"
#include "servers/zevaconfig/EditGraphics.h"
#include "servers/zevaconfig/EditIndicators.h"
#include "servers/zevaconfig/EditInstantConfigurations.h"
#include "servers/zevaconfig/EditOnlineBrokerage.h"
#include "servers/zevaconfig/EditOnlineSettings.h"
#include "servers/zevaconfig/EditProgramSettings.h"
#include "servers/zevaconfig/EditSolutionsParams.h"
#include "servers/zevaconfig/EditStartupOptions.h"
#include "servers/zevaconfig/EditTradeSysGeneral.h"
#include "servers/zevaconfig/EditTradeSysTradeConstraints.h"
#include "servers/zevaconfig/EditTrainingOptions.h"
#include "servers/zevaconfig/OtherOnlineTutorials.h"
#include "servers/zevaconfig/ZEVAConfigImp.h"

// Creates a new page on each call and hands its ownership to the caller. The result is empty when
// the pair of numbers has no page, so callers must test it before use. The page is later deleted
// through CEditConfigBase, which needs a virtual destructor there.
std::unique_ptr<CEditConfigBase> MakeConfigPage(WORD group, WORD item)
{
    // SlotOf takes both numbers in one DWORD, group in the low word and item in the high word:
    // group 3, item 1 becomes 0x00010003. Item is widened before the shift, since a WORD would be
    // promoted to a signed int and 0x8000 or more would overflow it. A further page needs its
    // header, a case here and a slot from SlotOf.
    switch (CZEVAConfigImp::SlotOf(static_cast<DWORD>(group) | static_cast<DWORD>(item) << 16)) {
    case kPageProgramSettings: return std::make_unique<CEditProgramSettings>();
    case kPageGraphics: return std::make_unique<CEditGraphics>();
    case kPageDisplayAndFormatting: return std::make_unique<CEditDisplayAndFormatting>();
    case kPageStartupOptions: return std::make_unique<CEditStartupOptions>();
    case kPageOnlineSettings: return std::make_unique<CEditOnlineSettings>();
    case kPageOnlineBrokerage: return std::make_unique<CEditOnlineBrokerage>();
    case kPageTrainingOptions: return std::make_unique<CEditTrainingOptions>();
    // This slot and its class differ in name, as do kPageOnlineTutorials and
    // COtherOnlineTutorials.
    case kPageEmailSettings: return std::make_unique<CEditEmailPagerSettings>();
    case kPageFetchlink: return std::make_unique<CEditFetchlink>();
    case kPageAdvTrainingOptions: return std::make_unique<CEditAdvTrainingOptions>();
    case kPageGeneticParams: return std::make_unique<CEditGeneticParams>();
    case kPageIndicators: return std::make_unique<CEditIndicators>();
    case kPageDataProcessing: return std::make_unique<CEditDataProcessing>();
    case kPageInstantConfigurations: return std::make_unique<CEditInstantConfigurations>();
    case kPageSolutionsParams: return std::make_unique<CEditSolutionsParams>();
    case kPageTradeSysGeneral: return std::make_unique<CEditTradeSysGeneral>();
    case kPageTradeSysTradeConstraints: return std::make_unique<CEditTradeSysTradeConstraints>();
    case kPageOnlineTutorials: return std::make_unique<COtherOnlineTutorials>();
    // Any slot value without a case above ends here, including one added to SlotOf but not to this
    // switch.
    default: return nullptr;
    }
}
