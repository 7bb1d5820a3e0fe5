// The portfolio file (".nnp"): the "ZEVAPortfolio" signature, the file version (3.0 written, 2.0
// to 3.0 read), the current position and the group records. CPortfolio::Serialize reads and
// writes it on an open archive; the two functions below are what callers that keep a portfolio
// use: a load that changes the portfolio only when the whole file was read, and a save that
// leaves the previous file intact when it fails.
#pragma once

#include "platform/core/String.h"

class CPortfolio;

constexpr double kPortfolioFileVersion = 3.0;
constexpr double kPortfolioFileVersionMin = 2.0;
constexpr int kPortfolioSignatureBytes = 13;
extern const char kPortfolioSignature[kPortfolioSignatureBytes + 1];

// The message a group record of the old form with a wrong version raises; %s the support address.
extern const char kBadGroupVersionText[];

// Reads the file into a fresh portfolio and moves its groups and position into portfolio once
// the whole file was read; the portfolio is unchanged otherwise. Empty on success, else the error.
CString LoadPortfolioFile(const CString& path, CPortfolio& portfolio);
// Writes the portfolio through a temporary file that replaces path; empty on success, else the
// error (the previous file is then as it was).
CString SavePortfolioFile(const CString& path, CPortfolio& portfolio);
