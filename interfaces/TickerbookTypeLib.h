// The security data server's type library as event sinks read it (LoadRegTypeLib): the
// dispinterface _IFundamentalDataEvents with DataRetrieved (dispatch id 1, one 32-bit argument).
// Including the header registers the library in the process.
#pragma once

#include "interfaces/IFundamentalData.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/TypeInfo.h"

inline constexpr WORD kTickerbookTypeLibMajor = 1;
inline constexpr WORD kTickerbookTypeLibMinor = 0;

inline constexpr QxParamDescription kDataRetrievedParams[] = {{"bSuccess", {VT_I4}}};
inline constexpr QxFuncDescription kFundamentalDataEventsFuncs[] = {
    {"DataRetrieved",
     DISPID_FUNDAMENTALDATAEVENTS_DataRetrieved,
     INVOKE_FUNC,
     {VT_HRESULT},
     kDataRetrievedParams,
     1},
};
inline constexpr QxTypeDescription kFundamentalDataEventsType = {DIID__IFundamentalDataEvents,
                                                                 "_IFundamentalDataEvents",
                                                                 TKIND_DISPATCH,
                                                                 0,
                                                                 kFundamentalDataEventsFuncs,
                                                                 1,
                                                                 nullptr,
                                                                 0,
                                                                 {}};
inline constexpr const QxTypeDescription* kTickerbookTypes[] = {&kFundamentalDataEventsType};
inline constexpr QxTypeLibDescription kTickerbookTypeLib = {
    LIBID_TICKERBOOKCOMLib, kTickerbookTypeLibMajor, kTickerbookTypeLibMinor, 0, kTickerbookTypes, 1};
inline const bool g_bTickerbookTypeLibRegistered = QxRegisterTypeLib(&kTickerbookTypeLib);
