// The investment file (".inst"): a 12-byte tag, a version and one investment record. Written as
// "QXInstFile" version 14; "QXInstFile" and the older "VSInstFile" with versions 2 to 14 are read.
#pragma once

#include "platform/core/Archive.h"
#include "platform/core/String.h"

class CZEVAPortfolioInvestment;

constexpr int kInvestmentFileVersion = 14;

enum EInvestmentFileResult { kInstFileOk = 0, kInstFileNotInvestment = 1, kInstFileBadVersion = 2, kInstFileUnreadable = 3 };

// "Incorrect File Version\nInvestment not imported" and the other texts the user is shown.
const char* GetInvestmentFileMessage(int result);

// Stores the tag, the version and the record, or reads them into the investment (the record is
// read only after the tag and version passed). Archive errors of the record propagate.
int SerializeInvestmentFile(CArchive& ar, CZEVAPortfolioInvestment& investment);
// The file replaced whole or left as it was; TRUE when written.
BOOL ExportInvestmentFile(const CString& path, CZEVAPortfolioInvestment& investment);
// Reads into a fresh investment and copies it into the target only when the whole file was read.
int ImportInvestmentFile(const CString& path, CZEVAPortfolioInvestment& target);
