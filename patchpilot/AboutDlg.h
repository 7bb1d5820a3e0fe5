// CAboutDlg: the updater's about box, in the colours of the product it serves.
#pragma once

#include "platform/gui/Controls.h"
#include "uilib/QXDialog.h"
#include "uilib/StaticExt.h"

class CAboutDlg : public CQXDialog {
public:
    CAboutDlg(const CString& makerName, int productCode, CWnd* parent = nullptr);
    ~CAboutDlg() override;
    // Makes the window without running it (DoModal runs it).
    BOOL Create(CWnd* parent = nullptr);

    // "About Program Updater", or "About <maker> Program Updater".
    CString MakeTitle() const;
    // "Program Updater\nVersion 2.10", with the maker name before it when there is one.
    CString MakeVersionText() const;
    // "Copyright (C) <year of the local date>", followed by the maker name when there is one.
    CString MakeCopyrightText() const;

    CStaticExt m_Version;
    CStaticExt m_Copyright;
    CStatic m_Picture;
    CBitmap m_Bitmap;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    CString m_strMaker;
};
