/*
 * Words the notices for price alerts and holds the process-wide pointers to the alert window and
 * the alarm sound. Both public formatters, one fed by a quote and one by an investment, copy what
 * they need into the same small struct, and a shared function writes the sentence, so the wording
 * cannot differ between them. The window and the sound are only pointed to, never deleted here:
 * whoever sets them must keep them alive until they are replaced.
 */
#include "portfolio/AlertNotices.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <mutex>

#include "foundation/market/TFinancialQuote.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/SpecialFolders.h"
#include "platform/core/Time.h"
#include "platform/module/Profile.h"
#include "portfolio/Investment.h"
#include "portfolio/TPriceAlert.h"

namespace {
// The program's alert window and sound, reached from every module's investments.
std::atomic<IAlertMessageHost*>& AlertHost()
{
    return qx::ProcessObject<std::atomic<IAlertMessageHost*>, "portfolio.alert-host">();
}
std::atomic<IAlarmSound*>& AlarmSound()
{
    return qx::ProcessObject<std::atomic<IAlarmSound*>, "portfolio.alarm-sound">();
}

// The figures a notice may quote, whatever their source. The level is 0 for alerts that don't
// concern a support or resistance level.
struct AlertFigures {
    CString symbol;
    float last, open, netChange, level;
};

CString FormatFigures(const TPriceAlert& alert, const AlertFigures& f, const CString& spacer)
{
    // A newline as spacer gives a notice of several lines; any other spacer gives one line, its
    // parts joined by " - ".
    const CString sep = spacer == "\n" ? "\n" : " - ";
    const char* type = GetAlertVariableName(alert.Variable);
    const char* cond = GetAlertConditionName(alert.Condition);
    const char* sym = f.symbol.GetString();
    CString text;
    switch (alert.Variable) {
    case kAlertPercentChange:
    case kAlertEstVolume:
        // The alert's value is a fraction here: 0.05 is shown as 5.00%.
        text.Format("%s's %s hit your%salarm for %s %0.2f%%%sCurrent Price: %0.4f", sym, type, spacer.GetString(),
                    cond, static_cast<double>(alert.Value) * 100.0, sep.GetString(), static_cast<double>(f.last));
        break;
    case kAlertVolume:
        // The whole number of shares; a volume read from a file may lie beyond any int.
        text.Format("%s's %s hit your%salarm for %s %.0f%sCurrent Price: %0.4f", sym, type,
                    spacer.GetString(), cond, std::trunc(static_cast<double>(alert.Value)), sep.GetString(),
                    static_cast<double>(f.last));
        break;
    case kAlertGappedDown:
    case kAlertGappedUp:
        // Gap alerts have no condition or value to show. The prior close is worked out: a last
        // price of 52.10 with a net change of -1.40 gives 53.50.
        text.Format("%s %s%sOpen Price: %0.4f%sPrior Close Price: %0.4f", sym, type, spacer.GetString(),
                    static_cast<double>(f.open), sep.GetString(), static_cast<double>(f.last - f.netChange));
        break;
    default: {
        // Relies on the six level variables lying together in the enumeration, from kAlertLow3 to
        // kAlertHigh3. For these the notice quotes the level itself, not the alert's value.
        const bool level = alert.Variable >= kAlertLow3 && alert.Variable <= kAlertHigh3;
        text.Format("%s's %s hit your%salarm for %s %0.4f%sCurrent Price: %0.4f", sym, type, spacer.GetString(), cond,
                    static_cast<double>(level ? f.level : alert.Value), sep.GetString(), static_cast<double>(f.last));
    }
    }
    return text;
}
} // namespace

void SetAlertMessageHost(IAlertMessageHost* host)
{
    AlertHost() = host;
}

IAlertMessageHost* GetAlertMessageHost()
{
    return AlertHost();
}

void SetAlarmSound(IAlarmSound* sound)
{
    AlarmSound() = sound;
}

void PlayAlarmSound(const CString& path)
{
    // The pointer is read once into a local, so the test and the call see the same object even if
    // another thread replaces it in between. Without a sound set, nothing happens.
    if (IAlarmSound* s = AlarmSound()) s->Play(path);
}

void StopAlarmSound()
{
    if (IAlarmSound* s = AlarmSound()) s->Stop();
}

// The setting is read on the first call and kept until the process ends, so a later change to the
// profile has no effect in a running program.
const CString& GetAlarmSoundPath()
{
    static const CString path = [] {
        const CString fallback = GetProgramFolder() + "Alarm.wav";
        return GetProfileString("Settings", "AlarmSoundPath", fallback);
    }();
    return path;
}

const char* GetAlertConditionName(int condition)
{
    // Indexed by the stored condition number, so the order must not change; a number outside 0 to
    // 4 gives an empty string.
    static const char* const kNames[] = {">", ">=", "<", "<=", "="};
    return condition >= 0 && condition < 5 ? kNames[condition] : "";
}

const char* GetAlertActionName(int action)
{
    static const char* const kNames[] = {"Popup Message", "Make Sound", "Send email"};
    // Every number outside 0 to 2, negative ones included, counts as the icon action.
    return action >= 0 && action < 3 ? kNames[action] : "Show Icon";
}

float GetAlertLevel(const TPriceAlert& alert, const TSupportResistance& levels)
{
    switch (alert.Variable) {
    case kAlertLow1: return levels.Below[0];
    case kAlertLow2: return levels.Below[1];
    case kAlertLow3: return levels.Below[2];
    case kAlertHigh1: return levels.Above[0];
    case kAlertHigh2: return levels.Above[1];
    case kAlertHigh3: return levels.Above[2];
    default: return 0;
    }
}

CString FormatAlertText(const TPriceAlert& alert, const TFinancialQuote& quote, const CString& spacer,
                        const TSupportResistance* levels)
{
    // Without levels the figure is 0, so a level alert then reads 0.0000.
    const AlertFigures f{quote.Symbol.GetString(), quote.Last, quote.Open, quote.NetChange,
                         levels ? GetAlertLevel(alert, *levels) : 0.0f};
    return FormatFigures(alert, f, spacer);
}

CString FormatAlertTextFromInvestment(const TPriceAlert& alert, const CInvestment& inv, const CString& spacer)
{
    const AlertFigures f{inv.Symbol, inv.LastPrice, inv.Open, inv.NetChange, GetAlertLevel(alert, inv.Levels)};
    return FormatFigures(alert, f, spacer);
}

CString FormatMailNoticeBody(const CString& text, std::int64_t now)
{
    struct tm local {};
    CTime(now).GetLocalTm(&local);
    // On the twelve-hour clock both midnight and noon are 12: hour 0 gives 12, 12 stays 12 and 13
    // gives 1.
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    CString body;
    // The notice is passed as an argument, not as the format, so a percent sign in it is printed
    // as it stands. Five past midnight reads "12:05AM".
    body.Format("At %i:%02i%s today, %s", hour, local.tm_min, local.tm_hour < 12 ? "AM" : "PM", text.GetString());
    return body;
}
