// The investment's alert array: every change builds a new array and frees the old one.
#include <new>

#include "foundation/analysis/MathHelpers.h"
#include "portfolio/Investment.h"

// Keeps an investment's price alerts in a heap array sized exactly to AlertCount. Adding and
// removing build a new array and hand it to ReplaceAlerts, which takes ownership, so pointers and
// indexes into the old one end there. Ids come from m_NextAlertId and outlast these changes; the
// id-based methods look up the index first, under the same lock. That nests locking, so Lock must
// let its own thread enter again. ReplaceAlerts takes no lock itself and relies on its callers.
BOOL CInvestment::ReplaceAlerts(TPriceAlert* alerts, int count)
{
    delete[] Alerts;
    Alerts = count > 0 ? alerts : nullptr;
    if (count <= 0) delete[] alerts;
    AlertCount = count > 0 ? count : 0;
    return TRUE;
}

TPriceAlert* CInvestment::GetAlert(int i)
{
    CSingleLock lock(&Lock, TRUE);
    return i >= 0 && i < AlertCount ? &Alerts[i] : nullptr;
}

int CInvestment::AppendAlert(const TPriceAlert& alert)
{
    CSingleLock lock(&Lock, TRUE);
    TPriceAlert* next = new (std::nothrow) TPriceAlert[AlertCount + 1];
    if (!next) return -1;
    for (int i = 0; i < AlertCount; ++i) next[i] = Alerts[i];
    next[AlertCount] = alert;
    // Set after the assignment, so the new alert gets a fresh id whatever id the caller's copy
    // carried.
    next[AlertCount].Id = m_NextAlertId++;
    const int index = AlertCount;
    ReplaceAlerts(next, AlertCount + 1);
    return index;
}

BOOL CInvestment::RemoveAlert(int i)
{
    CSingleLock lock(&Lock, TRUE);
    if (i < 0 || i >= AlertCount) return FALSE;
    TPriceAlert* next = nullptr;
    // Removing the last alert leaves next null, which ReplaceAlerts turns into an empty list.
    if (AlertCount > 1) {
        next = new (std::nothrow) TPriceAlert[AlertCount - 1];
        if (!next) return FALSE;
        for (int k = 0, j = 0; k < AlertCount; ++k)
            if (k != i) next[j++] = Alerts[k];
    }
    return ReplaceAlerts(next, AlertCount - 1);
}

void CInvestment::RemoveAllAlerts()
{
    CSingleLock lock(&Lock, TRUE);
    ReplaceAlerts(nullptr, 0);
}

int CInvestment::FindAlert(int id) const
{
    CSingleLock lock(&Lock, TRUE);
    for (int i = 0; i < AlertCount; ++i)
        if (Alerts[i].Id == id) return i;
    return -1;
}

BOOL CInvestment::CopyAlert(int id, TPriceAlert* out) const
{
    CSingleLock lock(&Lock, TRUE);
    const int i = FindAlert(id);
    if (i < 0 || !out) return FALSE;
    *out = Alerts[i];
    return TRUE;
}

BOOL CInvestment::UpdateAlert(int id, const TPriceAlert& alert)
{
    CSingleLock lock(&Lock, TRUE);
    const int i = FindAlert(id);
    if (i < 0) return FALSE;
    Alerts[i] = alert;
    // The assignment may bring another id with it, so the one the caller looked up is put back.
    Alerts[i].Id = id;
    return TRUE;
}

BOOL CInvestment::RemoveAlertById(int id)
{
    CSingleLock lock(&Lock, TRUE);
    // An unknown id becomes index -1, which RemoveAlert refuses.
    return RemoveAlert(FindAlert(id));
}

BOOL CInvestment::CheckAlerts(int* hits, int* count)
{
    if (!hits || !count) return AlertsTriggered;
    // On entry *count is the room in hits, on return the number of hits. It also bounds the alerts
    // examined: with room for 5 and 8 alerts, the last three are not tested.
    const int limit = *count;
    *count = 0;
    AlertsTriggered = 0;
    CSingleLock lock(&Lock, TRUE);
    if (AlertCount == 0) return FALSE;
    // Derived before the loop because IsTriggered is given the whole investment: a last price of
    // 10.50 with a change of 0.25 gives 10.25.
    PrevLastPrice = LastPrice - LastChange;
    for (int i = 0; i < limit && i < AlertCount; ++i) {
        TPriceAlert& a = Alerts[i];
        const bool gap = a.Variable == kAlertGappedDown || a.Variable == kAlertGappedUp;
        if (a.Variable < 0 || a.Variable > kAlertGappedUp) continue;
        // The two gap variables are tested without a valid condition.
        if (!gap && (a.Condition < 0 || a.Condition > 4)) continue;
        if (a.Action < 0 || a.Action > 3) continue;
        if (a.IsTriggered(*this)) hits[(*count)++] = i;
    }
    AlertsTriggered = *count > 0;
    return AlertsTriggered;
}

void CInvestment::MigrateFirstFormAlerts()
{
    CSingleLock lock(&Lock, TRUE);
    bool any = false;
    for (int i = 0; i < AlertCount; ++i) any = any || Alerts[i].OldValues;
    if (!any) return;
    static const int kForms[4][2] = {{kAlertLastPrice, 3}, {kAlertLastPrice, 1}, {kAlertPercentChange, 3},
                                     {kAlertPercentChange, 1}};
    int kept = 0, added = 0;
    for (int i = 0; i < AlertCount; ++i) {
        if (!Alerts[i].OldValues) {
            ++kept;
            continue;
        }
        // One old alert holds up to four thresholds, -1.0 meaning unused: {50, -1, 5, -1} becomes
        // a last-price and a percent-change alert, both with condition 3.
        for (int k = 0; k < 4; ++k) added += Alerts[i].OldValues[k] != -1.0;
    }
    TPriceAlert* next = kept + added > 0 ? new TPriceAlert[kept + added] : nullptr;
    int j = 0;
    // Alerts already in the new form come first and keep their ids; converted ones follow with new
    // ids.
    for (int i = 0; i < AlertCount; ++i)
        if (!Alerts[i].OldValues) next[j++] = Alerts[i];
    for (int i = 0; i < AlertCount; ++i) {
        if (!Alerts[i].OldValues) continue;
        for (int k = 0; k < 4; ++k) {
            const double v = Alerts[i].OldValues[k];
            if (v == -1.0) continue;
            next[j] = TPriceAlert(kForms[k][0], kForms[k][1], 1, RoundToDecimals(static_cast<float>(v), 4));
            next[j++].Id = m_NextAlertId++;
        }
    }
    ReplaceAlerts(next, kept + added);
}
