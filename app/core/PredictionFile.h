// The prediction file (".zvn") and its template (".nnt"): the rows the document writes around the
// engines' own sections, and the order in which the engines write and read theirs. One archive,
// front to back, no index: every reader consumes exactly what its writer produced.
//
//   signature "ZEVAFile\0", version double (3.02; 3.01 read), template flag int,
//   [template version int 1], security data, fundamental data, prediction system,
//   trade-system section (version 2, type, parameters, engine), [genetic-info version, chart]
#pragma once

#include <functional>

#include "foundation/trading/TTradeSysParams.h"
#include "platform/core/Archive.h"
#include "platform/core/String.h"

class CCOMContainer;
class CZEVADoc;
struct ITickerbook;

// The signature's nine bytes, the zero included.
constexpr char kPredictionFileSignature[] = "ZEVAFile";
constexpr int kPredictionFileSignatureLength = 9;
constexpr double kPredictionFileVersion = 3.02;
constexpr double kPredictionFileOldestVersion = 3.01;
constexpr int kTemplateVersion = 1;
constexpr int kTradeSystemSectionVersion = 2;
constexpr int kGeneticInfoVersion = 2;

// Message ids of the file's texts.
constexpr UINT kMsgNotAPredictionFile = 7074; // followed by the support address
constexpr UINT kMsgOlderFileVersion = 7082;
constexpr UINT kMsgNewerFileVersion = 7071;
constexpr UINT kMsgWrongGeneticInfoVersion = 7104; // followed by the support address
constexpr UINT kMsgTrainingNotStopped = 7044;

// Writes or reads the whole file. Reading starts from version 3.02 and template flag 0 and gives
// back what the file holds. A refused header (too short, another signature, a version outside
// 3.01..3.02) is shown to the user and answers 0 without an exception; so does a trade-system
// section that refused its version without throwing. An engine that fails its section raises a
// CArchiveException naming the section. doc may be null: then the genetic-info rows are skipped
// and no trade-system engine is made (the container must already hold one of the right type).
int SerializePredictionFile(CArchive& ar, double& fileVersion, int& templateFlag, short dataProvider,
                            int tradeSystemType, CCOMContainer* container, TTradeSysParams& params,
                            CZEVADoc* doc);

// The trade-system rows: section version, type, parameters and the engine's own section. Reading
// clamps the type to 0..1, makes the document's engine of that type (when doc is given), raises
// the entry count to at least 450 (moving average) or 200 (networks) and takes the engine's
// ranking weights into params. 1 on success, 0 when the section was refused.
int SerializeTradeSystemSection(CArchive& ar, int tradeSystemType, CCOMContainer* container,
                                TTradeSysParams& params, CZEVADoc* doc);

// The template flag of the file at path (1 a template), reading only its header; 0 when the file
// cannot be opened, is not a 3.02 prediction file or is too short. When it is a template and
// pTemplateVersion is given, the template version goes there.
int IsTemplateFile(const CString& path, int* pTemplateVersion = nullptr);

// The data file a prediction file names: its header ("ZEVAFile", 3.01 to 3.02), the template
// flag (a 3.02 template names none; a 3.01 file is never one) and the security data, read by an
// object of makeSecurityData (handed over with its reference). Empty when the file cannot be
// opened alone, is refused or cut short, or the security data cannot be made or read; the bytes
// come from outside, so no error leaves it.
CString ReadAssociatedDataFile(const CString& path, const std::function<ITickerbook*()>& makeSecurityData);
CString ReadAssociatedDataFile(CArchive& ar, const std::function<ITickerbook*()>& makeSecurityData);

// Writes a template file of the container's engines and the parameters (no genetic-info rows).
// The previous file at path stays whole unless the new one was written completely. 1 on success.
int SaveTemplateFile(const CString& path, short dataProvider, int tradeSystemType, CCOMContainer* container,
                     TTradeSysParams& params);
