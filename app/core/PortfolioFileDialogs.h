// The portfolio file's open and save dialogs, as the application answers the portfolio document's
// AskOpenPortfolioPath and AskSavePortfolioPath.
#pragma once

#include "platform/core/String.h"

class CWnd;

// Starts in the folder (the current one when empty). FALSE on Cancel, path unchanged.
BOOL AskPortfolioOpenPath(CWnd* parent, const CString& initialFolder, CString& path);
// Only ".nnp" is offered; FALSE on Cancel, path unchanged.
BOOL AskPortfolioSavePath(CWnd* parent, CString& path);
