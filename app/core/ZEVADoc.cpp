#include "app/core/ZEVADoc.h"

#include "app/core/ZEVAApp.h"
#include "app/graphs/ChartCtrl.h"

IMPLEMENT_DYNCREATE(CZEVADoc, CDocument)

CZEVADoc::CZEVADoc()
{
    if (CZEVAApp* app = GetZEVAApp()) {
        m_pProgMngr = app->m_pProgMngr;
        m_pContainer = app->m_pCOMContainer;
        app->m_pDocument = this;
    }
    m_pGeneticInfoChart = new CChartCtrl;
}

CZEVADoc::~CZEVADoc()
{
    delete m_pGeneticInfoChart;
    if (CZEVAApp* app = GetZEVAApp(); app && app->m_pDocument == this) app->m_pDocument = nullptr;
}

CString CZEVADoc::GetOpenPath()
{
    const CString& path = CDocument::GetPathName();
    return path.IsEmpty() ? m_strPreviousPath : path;
}

void CZEVADoc::SetPathName(const CString& path, BOOL addToRecentList)
{
    SetPathName(static_cast<LPCSTR>(path), addToRecentList);
}

void CZEVADoc::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU)
{
    CDocument::SetPathName(lpszPathName, bAddToMRU);
}
