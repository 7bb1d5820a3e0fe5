// The notices an investment gives when its price alerts are hit: the pop-up notice handed to the
// alert-message host, the e-mail notice posted to the portfolio view, the alert texts, and the
// seams the application installs for the pop-up window and the alarm sound.
#pragma once

#include <cstdint>

#include "platform/core/String.h"

class CInvestment;
class TPriceAlert;
struct TFinancialQuote;
struct TSupportResistance;

// A handle naming a live portfolio investment; 0 names none. Handles are never reused.
using InvestmentHandle = std::uint64_t;

// One pop-up notice: the investment by handle (stale once it is destroyed) and the alert by id.
struct TAlertNotice {
    InvestmentHandle Investment = 0;
    int AlertId = 0;
};

// The e-mail notice of a hit alert; the receiver owns it once posted. It carries no account data:
// the receiver points Account at its own settings.
struct TMailNotice {
    const void* Account = nullptr;
    CString Subject;
    CString ShortText = "Stock Alert";
    CString Body;
    int BodyFormat = 0;
};

// Opens the alert message of a notice on the user-interface thread. ShowAlertMessage takes
// ownership of the notice and must not wait for the window (it is called with the investment
// locked); InvestmentDestroyed is called when a handle goes stale.
class IAlertMessageHost {
public:
    virtual ~IAlertMessageHost() = default;
    virtual void ShowAlertMessage(TAlertNotice* notice) = 0;
    virtual void InvestmentDestroyed(InvestmentHandle investment) = 0;
};
// Null (the default): notices go to the debug tracer as text.
void SetAlertMessageHost(IAlertMessageHost* host);
IAlertMessageHost* GetAlertMessageHost();

// The alarm sound: played asynchronously from a wave file, stopped at once.
class IAlarmSound {
public:
    virtual ~IAlarmSound() = default;
    virtual void Play(const CString& path) = 0;
    virtual void Stop() = 0;
};
// Null (the default): silent.
void SetAlarmSound(IAlarmSound* sound);
void PlayAlarmSound(const CString& path);
void StopAlarmSound();

// "Settings"/"AlarmSoundPath" of the program's profile, read once; default the program folder's
// "Alarm.wav".
const CString& GetAlarmSoundPath();

const char* GetAlertConditionName(int condition);
const char* GetAlertActionName(int action);
// The level of a support or resistance alert (types 9 to 14), 0 for any other.
float GetAlertLevel(const TPriceAlert& alert, const TSupportResistance& levels);
// The alert's text from a quote; spacer " " for notices, "\n" for the alert message.
CString FormatAlertText(const TPriceAlert& alert, const TFinancialQuote& quote, const CString& spacer,
                        const TSupportResistance* levels);
// The same from the investment's own values.
CString FormatAlertTextFromInvestment(const TPriceAlert& alert, const CInvestment& investment, const CString& spacer);
// "At 9:05AM today, <text>" for a local time.
CString FormatMailNoticeBody(const CString& text, std::int64_t localTime);
