// CStockAlertMessage: the model of the pop-up window of a hit price alert — its caption and alert
// text, the sentence line ("If <type> is <condition> <value> then <action>") with the state of
// its parts, the ringing of the alarm sound, and the five buttons. The window drives it: it
// forwards its timers and clicks and shows the state. The notice names the investment by handle
// and the alert by id, so a window whose investment or alert went away changes nothing.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "portfolio/AlertNotices.h"

class CWnd;

enum EStockAlertTimer : unsigned { kBellTimer = 7, kRingTimer = 29 };
constexpr unsigned kBellTimerMs = 125;
constexpr unsigned kRingTimerMs = 60000;
constexpr int kMaxRings = 10;

class CStockAlertMessage {
public:
    explicit CStockAlertMessage(const TAlertNotice& notice);

    // Fills the texts and the lists, rings once and starts both timers. FALSE when the
    // investment or its alert is gone (the window then just closes).
    BOOL OnInitDialog();
    void OnTimer(unsigned id);
    // A new selection in the type list.
    void OnTypeChanged(int type);
    void OnDestroy();

    // The buttons; each but "No Sound" closes the window (Closed becomes true).
    void OnUpdate();
    void OnDelete();
    void OnEditAll();
    void OnNoSound();
    void OnOk();

    TAlertNotice Notice;
    CString Caption;
    CString AlertText;
    std::vector<CString> TypeNames, ConditionNames, ActionNames;
    int SelectedType = 0;
    int SelectedCondition = 0;
    int SelectedAction = 0;
    CString ValueText;
    CString IsCaption = "is";
    bool ConditionShown = true, ValueShown = true, ThenShown = true;
    bool ConditionEnabled = true, ValueEnabled = true;
    bool NoSoundChecked = false;

    int UseAlarmSound = 1;
    CString SoundFile;
    int AnimationStep = 0;
    int FrameIndex = 1;
    int PlayCount = 0;
    int Initialised = 0;
    bool BellTimerRunning = false;
    bool RingTimerRunning = false;
    bool Closed = false;

    // The value text of an alert as the edit shows it.
    static CString FormatValueText(int type, float value);
    // The value the edit's text stands for, for an alert type.
    static float ParseValueText(int type, const CString& text);

private:
    void Ring();
    void LayOutSentence();
    CWnd* m_NotifyWnd = nullptr;
};
