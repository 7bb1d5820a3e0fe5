// Plain text symbol lists: one security a line, "symbol" or "symbol,location".
#include "fetchdesk/FetchdeskDoc.h"
#include "foundation/data/DataTable.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "platform/core/FileException.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/ReplaceFile.h"
#include "platform/gui/CommonDialogs.h"

namespace {

constexpr const char* kAddToCurrentText = "Add to Current?";
constexpr const char* kExportPathsText = "Export Data Paths To?";
constexpr const char* kTextExtension = "txt";

} // namespace

void CFetchdeskDoc::ImportTextFileCommand()
{
    bool replace = false;
    if (IsModified() || !m_strPathName.IsEmpty()) {
        replace = AfxMessageBox(kAddToCurrentText, MB_YESNO | MB_ICONQUESTION) != IDYES;
        // Cancelling the save prompt keeps the list as it is.
        if (replace && !SaveModified()) return;
    }
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kTextFileFilter);
    if (dialog.DoModal() != IDOK) return;
    if (replace) m_Entries.clear();
    ImportTextFile(dialog.GetPathName());
    SetModifiedFlag();
}

void CFetchdeskDoc::ImportTextFile(const CString& path)
{
    CDataTable table;
    // Every line is a security: a list has no header line.
    table.m_bParseHeader = FALSE;
    if (table.LoadFile(path) != CGenericDataParser::kRead) return;
    const CString folder = GetFolderFromPath(path);
    for (int line = 0; line < table.m_nLineCount; ++line) {
        stSymbolEntry entry;
        entry.Symbol = table.GetField(line, 0, TRUE);
        if (entry.Symbol.IsEmpty()) continue;
        // The first line may hold a symbol alone and the next ones a location too.
        entry.DataFileLoc = table.GetField(line, 1, TRUE);
        if (entry.DataFileLoc.IsEmpty()) entry.DataFileLoc = MakeDataFilePath(entry.Symbol, 0, folder);
        // A symbol that cannot name a file in the folder has no location.
        if (entry.DataFileLoc.IsEmpty()) continue;
        AddEntry(entry);
    }
}

void CFetchdeskDoc::ExportTextFileCommand()
{
    CString proposed;
    if (m_strPathName.GetLength() >= 3)
        proposed = m_strPathName.Left(m_strPathName.GetLength() - 3) + kTextExtension;
    CFileDialog dialog(FALSE, kTextExtension, proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       kTextFileFilter);
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    const bool withPaths = AfxMessageBox(kExportPathsText, MB_YESNO | MB_ICONQUESTION) == IDYES;
    CString text;
    for (const stSymbolEntry& entry : m_Entries) {
        if (withPaths)
            text.AppendFormat("%s,%s\r\n", entry.Symbol.GetString(), entry.DataFileLoc.GetString());
        else
            text.AppendFormat("%s\r\n", entry.Symbol.GetString());
    }
    if (WriteFileReplacing(path, text.GetString(), static_cast<size_t>(text.GetLength()))) return;
    const auto osError = static_cast<LONG>(::GetLastError());
    CFileException error(CFileException::OsErrorToException(osError), osError, path);
    ReportSaveLoadException(path, &error, TRUE, 0);
}
