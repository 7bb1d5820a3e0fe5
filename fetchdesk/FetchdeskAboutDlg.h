// CFetchdeskAboutDlg: "About Fetch Desk", the program's name and version, the maker with a link
// to its site, and a picture; F8 shows the credit line. (The updater's own about box is
// CAboutDlg; a program that links both keeps them apart by name.)
#pragma once

#include "platform/gui/DC.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CFetchdeskAboutDlg : public CQXDialog {
public:
    static constexpr double kProgramVersion = 1.19;
    static constexpr COLORREF kTitleColor = 0x68005E;
    static constexpr int kTitleWeight = 900;
    static constexpr const char* kCredit = "Written by the ZEVA developers";
    static constexpr const char* kMakerTip = "Click Here to Visit Quarvex Technologies Online";

    explicit CFetchdeskAboutDlg(CWnd* parent = nullptr);
    // Makes the window without running it (DoModal runs it).
    BOOL Create(CWnd* parent = nullptr);

    // "Fetch Desk v1.19".
    static CString MakeTitleText();
    // "© <year of the local date> Quarvex Technologies".
    static CString MakeNoticeText();

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoDataExchange(CDataExchange* pDX) override;

    CQXStaticCtrl m_Title;
    CQXStaticCtrl m_Credit;
    CQXStaticCtrl m_Notice;
    CQXStaticCtrl m_Company;
    CQXStaticCtrl m_Maker;
    CQXStaticCtrl m_Companion;
    CBitmap m_Picture;
};
