// TPriceAlert: one price alert of an investment — the watched value, the comparison, the notice
// to give and the threshold. The investment owns its alerts and guards them with its lock.
#pragma once

#include "platform/core/Archive.h"
#include "platform/core/wintypes.h"

class CInvestment;

enum EAlertVariable {
    kAlertLastPrice = 0,
    kAlertNetChange = 1,
    kAlertPercentChange = 2,
    kAlertLow = 3,
    kAlertHigh = 4,
    kAlertVolume = 5,
    kAlertEstVolume = 6,
    kAlertBidPrice = 7,
    kAlertAskPrice = 8,
    kAlertLow3 = 9,
    kAlertLow2 = 10,
    kAlertLow1 = 11,
    kAlertHigh1 = 12,
    kAlertHigh2 = 13,
    kAlertHigh3 = 14,
    kAlertGappedDown = 15,
    kAlertGappedUp = 16,
    kAlertNewNews = 17,
};

class TPriceAlert {
public:
    double* OldValues = nullptr; // six values of the first stored form, until migrated
    int Variable = 18;
    int Condition = 5;
    int Action = 4;
    float Value = 0;
    int Fired = 0;
    // Unique within the owning investment; given by AppendAlert and loading, never stored.
    int Id = 0;

    TPriceAlert() = default;
    TPriceAlert(int variable, int condition, int action, float value);
    TPriceAlert(const TPriceAlert& other);
    TPriceAlert& operator=(const TPriceAlert& other);
    ~TPriceAlert();

    double GetValue(const CInvestment& inv) const;
    BOOL Compare(float value) const;
    BOOL IsTriggered(CInvestment& inv);
    // Stores version 3, loads 1 to 3.
    void Serialize(CArchive& ar);
};

const char* GetAlertVariableName(int variable);
