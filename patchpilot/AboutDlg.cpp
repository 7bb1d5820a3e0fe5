#include "patchpilot/AboutDlg.h"

#include <ctime>

#include "patchpilot/PatchpilotCore.h"
#include "patchpilot/PatchpilotDlg.h"
#include "patchpilot/PatchpilotResource.h"
#include "platform/core/Clock.h"
#include "platform/module/ModuleState.h"

namespace {

constexpr int kAboutFontHeight = 14;

} // namespace

CAboutDlg::CAboutDlg(const CString& makerName, int productCode, CWnd* parent)
    : CQXDialog("CAboutDlg", IDD_ABOUTBOX, parent, nullptr, productCode), m_strMaker(makerName)
{
    UsePatchpilotTemplate(*this, IDD_ABOUTBOX);
}

BOOL CAboutDlg::Create(CWnd* parent)
{
    return CreateFromResource(GetPatchpilotResourceHandle(), MAKEINTRESOURCE(IDD_ABOUTBOX), parent);
}

CAboutDlg::~CAboutDlg() = default;

CString CAboutDlg::MakeTitle() const
{
    return m_strMaker.IsEmpty() ? CString("About Program Updater")
                                : "About " + m_strMaker + " Program Updater";
}

CString CAboutDlg::MakeVersionText() const
{
    CString text;
    if (m_strMaker.IsEmpty())
        text.Format("Program Updater\nVersion %0.2f", kPatchpilotVersion);
    else
        text.Format("%s Program Updater\nVersion %0.2f", m_strMaker.GetString(), kPatchpilotVersion);
    return text;
}

CString CAboutDlg::MakeCopyrightText() const
{
    const time_t now = static_cast<time_t>(QxNow());
    // tm_year counts from 1900, so 125 gives 2025. The year is that of the program's clock in
    // local time, not a fixed one.
    struct tm local {};
    localtime_r(&now, &local);
    CString text;
    text.Format("Copyright (C) %i", local.tm_year + 1900);
    if (!m_strMaker.IsEmpty()) text += " " + m_strMaker;
    return text;
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_VERSION, m_Version);
    DDX_Control(pDX, IDC_ABOUT_COPYRIGHT, m_Copyright);
    DDX_Control(pDX, IDC_ABOUT_PICTURE, m_Picture);
}

BOOL CAboutDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    // For a colour kind of -1 the scheme is built here from the main dialog's default base colour.
    if (m_nColorKind == -1) {
        const COLORREF base = CPatchpilotDlg::kDefaultBase;
        m_Scheme.Built = FALSE;
        m_Scheme.Build(m_nColorKind, &base);
    }
    ApplyColorScheme();
    // The bitmap is held in a member because the picture control goes on using the handle after
    // this method returns. If loading fails, the dialog still opens, without the picture.
    if (m_Bitmap.Attach(::LoadBitmap(GetPatchpilotResourceHandle(), MAKEINTRESOURCE(IDB_ABOUT_PICTURE))))
        m_Picture.SendMessage(STM_SETIMAGE, IMAGE_BITMAP,
                              reinterpret_cast<LPARAM>(static_cast<HBITMAP>(m_Bitmap)));
    for (CStaticExt* text : {&m_Version, &m_Copyright}) {
        text->SetFontWeight(FW_BOLD);
        text->SetFontFace("Microsoft Sans Serif");
        text->SetFontHeight(kAboutFontHeight);
        // Read after the scheme is settled above, so the texts blend into the dialog's face.
        text->SetBkColor(m_Scheme.Face);
    }
    SetWindowText(MakeTitle());
    m_Version.SetText(MakeVersionText());
    m_Copyright.SetText(MakeCopyrightText());
    return TRUE;
}
