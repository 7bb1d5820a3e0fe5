/*
 * Copies a hit alert out of its investment into plain fields, lets the window edit them, and
 * writes them back on Update. OnInitDialog has to come first, since it loads the fields and sets
 * Initialised, without which type changes are ignored. Between calls only the notice's handle and
 * id lead back to the alert, so each button that changes it looks it up afresh. OnTimer moves the
 * bell animation and repeats the sound until the ring limit.
 */
#include "portfolio/StockAlertMessage.h"

#include <cstdlib>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/base/StringHelpers.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"

namespace {
constexpr char kSettings[] = "Settings";
constexpr char kUseAlarmSound[] = "UseAlarmSound";

bool IsLevelType(int type)
{
    // Relies on the six level types being numbered without a gap from Low 3 to High 3.
    return type >= kAlertLow3 && type <= kAlertHigh3;
}

bool IsGapType(int type)
{
    return type == kAlertGappedDown || type == kAlertGappedUp;
}
} // namespace

CStockAlertMessage::CStockAlertMessage(const TAlertNotice& notice) : Notice(notice) {}

CString CStockAlertMessage::FormatValueText(int type, float value)
{
    CString text;
    // These two types hold fractions: 0.05 is shown as "5.00%". ParseValueText turns the text
    // back.
    if (type == kAlertPercentChange || type == kAlertEstVolume)
        text.Format("%0.2f%%", static_cast<double>(value) * 100.0);
    else if (type == kAlertVolume)
        text.Format("%0.0f", static_cast<double>(value));
    else if (IsLevelType(type))
        text = "Last Value";
    else
        text.Format("%0.4f", static_cast<double>(value));
    return text;
}

float CStockAlertMessage::ParseValueText(int type, const CString& text)
{
    CString digits = text;
    KeepNumericChars(digits);
    double value = std::atof(digits.GetString());
    if (type == kAlertEstVolume && value < 0) value = -value;
    // A percent sign or a number above 1 means percent, anything else is taken as a fraction: "5"
    // and "5%" both give 0.05, "0.5%" gives 0.005, but "0.5" stays 0.5, which is 50%.
    if ((type == kAlertPercentChange || type == kAlertEstVolume) && (value > 1 || text.Find('%') >= 0)) value /= 100;
    return RoundToDecimals(static_cast<float>(value), 4);
}

BOOL CStockAlertMessage::OnInitDialog()
{
    UseAlarmSound = static_cast<int>(GetProfileInt(kSettings, kUseAlarmSound, 1));
    NoSoundChecked = UseAlarmSound == 0;
    SoundFile = GetAlarmSoundPath();
    for (int i = 0; i <= kAlertGappedUp; ++i) TypeNames.emplace_back(GetAlertVariableName(i));
    for (int i = 0; i <= 4; ++i) ConditionNames.emplace_back(GetAlertConditionName(i));
    for (int i = 0; i <= 3; ++i) ActionNames.emplace_back(GetAlertActionName(i));

    bool found = false;
    CZEVAPortfolioInvestment::WithInvestment(Notice.Investment, [&](CZEVAPortfolioInvestment& inv) {
        // The lock spans the search and the reads, because the index is good only while the alert
        // list cannot change.
        CSingleLock lock(&inv.Lock, TRUE);
        const int i = inv.FindAlert(Notice.AlertId);
        if (i < 0) return;
        found = true;
        const TPriceAlert& alert = inv.Alerts[i];
        m_NotifyWnd = inv.NotifyWnd;
        Caption.Format("  Alert for %s", inv.Symbol.GetString());
        SelectedType = alert.Variable;
        SelectedCondition = alert.Condition;
        SelectedAction = alert.Action;
        ValueText = FormatValueText(alert.Variable, alert.Value);
        AlertText = FormatAlertTextFromInvestment(alert, inv, "\n");
        if (IsGapType(alert.Variable)) AlertText.Replace("Open Price:", "Open Price:        ");
    });
    if (!found) {
        Closed = true;
        return FALSE;
    }
    ConditionEnabled = ValueEnabled = !IsLevelType(SelectedType);
    LayOutSentence();
    BellTimerRunning = true;
    Ring();
    RingTimerRunning = PlayCount < kMaxRings;
    // Set last, so a type change reported while the fields are being filled does not overwrite the
    // alert's own condition and value.
    Initialised = 1;
    return TRUE;
}

void CStockAlertMessage::Ring()
{
    // The tenth ring leaves the timer running, and the next tick stops it here. Rings are counted
    // with the sound switched off too.
    if (PlayCount >= kMaxRings) {
        RingTimerRunning = false;
        return;
    }
    ++PlayCount;
    if (UseAlarmSound == 1) PlayAlarmSound(SoundFile);
}

void CStockAlertMessage::LayOutSentence()
{
    const bool gap = IsGapType(SelectedType);
    IsCaption = gap ? "over Prior Close then" : "is";
    ThenShown = ConditionShown = ValueShown = !gap;
}

void CStockAlertMessage::OnTimer(unsigned id)
{
    if (id == kBellTimer && BellTimerRunning) {
        AnimationStep = (AnimationStep + 1) % 4;
        // Steps 0, 1, 2, 3 show frames 1, 0, 1, 2, so the bell swings from side to side through
        // the middle.
        FrameIndex = AnimationStep == 1 ? 0 : AnimationStep == 3 ? 2 : 1;
    } else if (id == kRingTimer && RingTimerRunning) {
        Ring();
    }
}

void CStockAlertMessage::OnTypeChanged(int type)
{
    if (!Initialised) return;
    SelectedType = type;
    if (IsLevelType(type)) {
        // A low level is hit from above (condition 3, at or below), a high level from below
        // (condition 1, at or above). The threshold comes from the level itself, so the value is
        // emptied and locked.
        SelectedCondition = type <= kAlertLow1 ? 3 : 1;
        ValueText.Empty();
        ConditionEnabled = ValueEnabled = false;
    } else {
        ConditionEnabled = ValueEnabled = true;
    }
    LayOutSentence();
}

void CStockAlertMessage::OnDestroy()
{
    BellTimerRunning = RingTimerRunning = false;
    if (UseAlarmSound == 1) StopAlarmSound();
}

void CStockAlertMessage::OnUpdate()
{
    CZEVAPortfolioInvestment::WithInvestment(Notice.Investment, [&](CZEVAPortfolioInvestment& inv) {
        CSingleLock lock(&inv.Lock, TRUE);
        TPriceAlert alert;
        // The edit works on a copy that replaces the alert as a whole. If the alert is gone
        // nothing is written, yet the window still closes.
        if (!inv.CopyAlert(Notice.AlertId, &alert)) return;
        alert.Variable = SelectedType;
        alert.Condition = SelectedCondition;
        alert.Action = SelectedAction;
        alert.Value = ParseValueText(SelectedType, ValueText);
        alert.Fired = 0;
        inv.UpdateAlert(Notice.AlertId, alert);
    });
    Closed = true;
}

void CStockAlertMessage::OnDelete()
{
    CZEVAPortfolioInvestment::WithInvestment(Notice.Investment,
                                             [&](CZEVAPortfolioInvestment& inv) { inv.RemoveAlertById(Notice.AlertId); });
    Closed = true;
}

void CStockAlertMessage::OnEditAll()
{
    CZEVAPortfolioInvestment::WithInvestment(Notice.Investment, [&](CZEVAPortfolioInvestment& inv) {
        // The message is posted, not sent, and carries the handle, so no investment pointer waits
        // in the queue.
        if (inv.NotifyWnd && inv.NotifyWnd->GetSafeHwnd())
            inv.NotifyWnd->PostMessage(UM_OPENINVESTMENTEDITOR, 0, static_cast<LPARAM>(inv.GetHandle()));
    });
    Closed = true;
}

void CStockAlertMessage::OnNoSound()
{
    UseAlarmSound = UseAlarmSound ? 0 : 1;
    NoSoundChecked = UseAlarmSound == 0;
    WriteProfileInt(kSettings, kUseAlarmSound, UseAlarmSound);
    // Switching off silences a sound that is playing; switching on is heard only at the next ring.
    if (UseAlarmSound == 0) StopAlarmSound();
}

void CStockAlertMessage::OnOk()
{
    Closed = true;
}
