#include "app/core/UsageEvents.h"

#include <memory>

#include "app/core/ZEVAApp.h"
#include "foundation/programs/ZEVAProgMngr.h"

void ReportUsageEvent(CZEVAProgMngr* programManager, const std::function<void(TFeedbackInfo&)>& fill,
                      const CString& logPrefix)
{
    if (programManager && programManager->m_bAllowFeedback == 1) {
        auto info = std::make_unique<TFeedbackInfo>();
        fill(*info);
        // The sender keeps its own copy of the proxy from the hand-over on.
        TProxySettings proxy = programManager->GetProxySettings();
        info->m_pProxy = &proxy;
        SendFeedbackInfo(info.release());
    }
    TFeedbackInfo local;
    fill(local);
    CString query;
    BuildFeedbackQuery(&local, query, nullptr);
    query.Replace("&", "; ");
    if (!query.IsEmpty())
        if (CZEVAApp* app = GetZEVAApp()) app->AddKeyInformation(logPrefix + query);
}
