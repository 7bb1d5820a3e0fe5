/*
 * Writes a text's bytes to a file, either by path in one open-write-close round or into a file the
 * caller already has open.
 */
#include "foundation/files/FileText.h"

BOOL WriteStringToFile(CString path, UINT openFlags, CString text)
{
    if (path.IsEmpty()) return FALSE;
    CFile file;
    if (!file.Open(path, openFlags | CFile::modeWrite | CFile::shareDenyWrite)) return FALSE;
    // Without this the kept content would be overwritten from its start.
    if (openFlags & CFile::modeNoTruncate) file.SeekToEnd();
    file.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
    file.Flush();
    file.Close();
    return TRUE;
}

void WriteStringToCFile(CFile* file, const CString& text)
{
    if (!file || text.IsEmpty()) return;
    file->Write(text.GetString(), static_cast<UINT>(text.GetLength()));
}
