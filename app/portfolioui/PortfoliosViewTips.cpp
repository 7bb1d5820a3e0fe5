// The portfolio list's snapshot pop-ups: the view's side of the list's tip and draw requests.
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"

// Serves the list's two requests for a snapshot pop-up, one for its text and size and one for
// drawing it. Both handlers look up the row's group or investment, turn the visible column into a
// column id and pass the same price mode and prediction points to m_SnapshotPopup. Both note the
// last price beforehand, so that a quote can be requested if one appeared meanwhile. The layout
// map is indexed by column id and holds visible positions, hence the linear search; -1 means no
// match.
int CPortfoliosView::GetKindOfListColumn(int column) const
{
    if (column < 0) return -1;
    const std::vector<int>& map = m_ColumnLayout.GetVisibleIndexMap();
    for (size_t kind = 0; kind < map.size(); ++kind)
        if (map[kind] == column) return static_cast<int>(kind);
    return -1;
}

// Acts only on the step from no price to a price: 0 before and 12.5 now requests a quote, while
// 12.5 before returns at once. The lock is released before RequestQuote is called.
void CPortfoliosView::RefreshAfterSnapshot(int row, CZEVAPortfolioInvestment* investment, float lastBefore)
{
    if (!investment || lastBefore != 0) return;
    float last = 0;
    {
        CSingleLock lock(&investment->Lock, TRUE);
        last = investment->LastPrice;
    }
    if (last != 0) RequestQuote(row, investment);
}

void CPortfoliosView::OnListInfoTip(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* info = reinterpret_cast<NMLVGETINFOTIP*>(pNMHDR);
    if (!info || !m_pPortfolio || m_bMenuShowing || m_bDragging) return;
    if (info->iSubItem != 0 && !m_bShowSnapshotPopups) return;
    if (info->iItem < 0) return;
    CPortfolioGroup* group = nullptr;
    CZEVAPortfolioInvestment* investment = nullptr;
    m_pPortfolio->GetRowItem(info->iItem, &group, &investment, nullptr);
    if (!group && !investment) return;
    // From here iSubItem holds a column id, which GetTipText expects; the test further up saw the
    // visible position.
    info->iSubItem = GetKindOfListColumn(info->iSubItem);
    if (info->iSubItem < 0) return;
    if (info->iSubItem != 0 && investment && investment->Kind == 1) return;
    const int priceMode = m_pProgMngr ? m_pProgMngr->m_bUseDataFeedPriceFormat : 1;
    // An lParam of 1 marks the larger structure; otherwise the tip is built without a device
    // context, as plain text.
    stListInfoTip* extended = info->lParam == 1 ? reinterpret_cast<stListInfoTip*>(info) : nullptr;
    float lastBefore = 0;
    if (investment) {
        CSingleLock lock(&investment->Lock, TRUE);
        lastBefore = investment->LastPrice;
    }
    *pResult = m_SnapshotPopup.GetTipText(group, investment, priceMode, info, extended, m_PredictionPoints);
    RefreshAfterSnapshot(info->iItem, investment, lastBefore);
}

LRESULT CPortfoliosView::OnDrawTipImage(WPARAM wParam, LPARAM)
{
    auto* request = reinterpret_cast<stTipImageRequest*>(wParam);
    if (!request || !m_pPortfolio) return 0;
    const int row = request->nOwnerData[0];
    CPortfolioGroup* group = nullptr;
    CZEVAPortfolioInvestment* investment = nullptr;
    m_pPortfolio->GetRowItem(row, &group, &investment, nullptr);
    if (!group && !investment) return 0;
    // A reference, so the new edge reaches Draw through the request: with a tip right of 300 and
    // content from 10 to 250, the content's right becomes 290.
    RECT& content = request->rcImage;
    // The right margin as wide as the left one.
    if (request->rcTip.right - content.right > content.left)
        content.right = request->rcTip.right - content.left;
    const int priceMode = m_pProgMngr ? m_pProgMngr->m_bUseDataFeedPriceFormat : 1;
    float lastBefore = 0;
    if (investment) {
        CSingleLock lock(&investment->Lock, TRUE);
        lastBefore = investment->LastPrice;
    }
    const BOOL drawn = m_SnapshotPopup.Draw(group, investment, priceMode, request,
                                            GetKindOfListColumn(request->nOwnerData[1]), m_PredictionPoints);
    RefreshAfterSnapshot(row, investment, lastBefore);
    return drawn ? 1 : 0;
}
