// Window classes that host the suite's ActiveX controls in dialogs: each places its control by
// class identifier and reaches it only through dispatch properties. They are hosts, not the
// controls themselves, and hold no data of their own; a dialog colours and fonts them through its
// lists (CQXDialog).
#pragma once

#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXGroup.h"
#include "interfaces/_DQXRadio.h"
#include "interfaces/_DQXSlider.h"
#include "interfaces/_DQXStatic.h"
#include "platform/core/Wnd.h"

class CFile;
struct CCreateContext;

// Declares one host: its class identifier and the CWnd::Create form that places the control.
#define QX_DECLARE_CONTROL_HOST(theClass, clsid)                                                             \
public:                                                                                                      \
    static const CLSID& GetControlClsid()                                                                    \
    {                                                                                                        \
        return clsid;                                                                                        \
    }                                                                                                        \
    /* The class name and the creation context are ignored; FALSE when the control cannot be made. */        \
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,                \
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);

class CQXStaticCtrl : public CWnd {
    QX_DECLARE_CONTROL_HOST(CQXStaticCtrl, CLSID_QXStatic)
    // With persisted properties.
    BOOL Create(LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                CFile* pPersist = nullptr, BOOL bStorage = FALSE, BSTR bstrLicKey = nullptr);
    void SetCaption(const CString& caption);
    void SetToolTipText(const CString& text);
    void SetWebAddress(const CString& address);
};

class CQXGroupCtrl : public CWnd {
    QX_DECLARE_CONTROL_HOST(CQXGroupCtrl, CLSID_QXGroup)
};

class CQXButtonCtrl : public CWnd {
    QX_DECLARE_CONTROL_HOST(CQXButtonCtrl, CLSID_QXButton)
};

class CQXCheckCtrl : public CWnd {
    QX_DECLARE_CONTROL_HOST(CQXCheckCtrl, CLSID_QXCheck)
};

class CQXRadioCtrl : public CWnd {
    QX_DECLARE_CONTROL_HOST(CQXRadioCtrl, CLSID_QXRadio)
};

class CQXSliderCtrl : public CWnd {
    QX_DECLARE_CONTROL_HOST(CQXSliderCtrl, CLSID_QXSlider)
    // The window whose text follows the slider's position (the control keeps its handle); null
    // clears it.
    void SetBuddy(CWnd* buddy);
    // Two thumbs with the range between them marked; Pos2 is the second thumb's position.
    void SetSelectionSlider(BOOL on);
    LONG GetPos2() const;
    void SetPos2(LONG position);
};

// Gives a hosted control of a dialog template its caption and its font face (8 points), as the
// template's stored properties of the suite's dialogs name them. A control without a window, or a
// member it lacks, is left as it is.
constexpr const char* kQXControlFace = "Microsoft Sans Serif";
void SetQXControlCaption(CWnd* control, const CString& caption, const char* face = kQXControlFace);
// Every hosted control of a dialog but its group boxes takes its own caption again with the face
// (8 points), as SetQXControlCaption gives it.
void ApplyQXControlFaces(CWnd* dialog, const char* face = kQXControlFace);
// A boolean property of a hosted control (a check box's Check or Locked, a radio's Value); a
// control without a window reads FALSE and ignores the put.
BOOL GetQXControlBool(CWnd* control, DISPID id);
void SetQXControlBool(CWnd* control, DISPID id, BOOL value);
