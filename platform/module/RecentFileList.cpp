/*
 * Holds a fixed number of path slots, moves them as files are added or removed, and turns them
 * into profile entries and menu texts. Add brings each path into one absolute form, which lets a
 * plain comparison find duplicates. Changes stay in memory until WriteList stores them, and
 * ReadList overwrites every slot from the profile. UpdateMenu takes its texts from GetDisplayName,
 * which shortens long paths and passes over empty slots by returning FALSE.
 */
#include "platform/module/RecentFileList.h"

#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/module/Profile.h"
// The menu is changed through CCmdUI's virtual functions only, so modules without windows link this
// file without the window layer.
#include "platform/gui/Frame.h"

namespace {

// A path made absolute against the current folder, without empty or "." steps, so that one file is
// one entry. ".." stays: only the file system knows where it leads through a link.
CString FullPath(LPCSTR path)
{
    // With /data as the current folder, "sub\.\a.zvn" becomes "/data/sub/a.zvn".
    CString full = path;
    full.Replace('\\', '/');
    if (full.IsEmpty()) return full;
    if (full[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) full = CString(cwd) + "/" + full;
    }
    std::string out;
    for (int start = 0; start <= full.GetLength();) {
        int end = full.Find('/', start);
        if (end < 0) end = full.GetLength();
        const CString step = full.Mid(start, end - start);
        if (!step.IsEmpty() && step != ".") out += "/" + step.str();
        start = end + 1;
    }
    // The root has no steps, so out is empty and "/" is returned.
    return CString(out.empty() ? "/" : out.c_str());
}

} // namespace

// The vector gets its full length here. Its size is the list's capacity, and an empty string marks
// a free slot. A negative nSize gives a list without slots, on which Add does nothing.
CRecentFileList::CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat),
      m_nMaxDisplayLength(nMaxDispLen), m_arrNames(static_cast<size_t>(std::max(nSize, 0)))
{}

CString CRecentFileList::EntryName(int index) const
{
    CString name;
    // Index 0 with the format "File%d" gives "File1".
    name.Format(m_strEntryFormat, index + 1);
    return name;
}

void CRecentFileList::Add(LPCSTR lpszPathName)
{
    if (!lpszPathName || !*lpszPathName || m_arrNames.empty()) return;
    const CString path = FullPath(lpszPathName);
    // The entry that goes: the same path further down, else the last one.
    size_t from = m_arrNames.size() - 1;
    for (size_t i = 0; i < m_arrNames.size(); ++i) {
        if (m_arrNames[i] == path) {
            from = i;
            break;
        }
    }
    // Shifts the entries above the freed slot down by one. With a, b, c, adding b frees slot 1 and
    // gives b, a, c; adding d frees slot 2 and gives d, a, b.
    for (size_t i = from; i > 0; --i)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = path;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetSize()) return;
    m_arrNames.erase(m_arrNames.begin() + nIndex);
    // An empty slot at the end keeps the capacity the same.
    m_arrNames.emplace_back();
}

void CRecentFileList::ReadList()
{
    for (int i = 0; i < GetSize(); ++i)
        m_arrNames[static_cast<size_t>(i)] = GetProfileString(m_strSectionName, EntryName(i));
}

void CRecentFileList::WriteList()
{
    // The section is deleted first, or the entry of a slot that is now empty would come back at
    // the next ReadList. Nothing else can be kept in this section.
    WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < GetSize(); ++i) {
        const CString& name = m_arrNames[static_cast<size_t>(i)];
        if (!name.IsEmpty()) WriteProfileString(m_strSectionName, EntryName(i), name);
    }
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCSTR lpszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const
{
    if (nIndex < 0 || nIndex >= GetSize() || m_arrNames[static_cast<size_t>(nIndex)].IsEmpty()) return FALSE;
    const CString& path = m_arrNames[static_cast<size_t>(nIndex)];
    // A text without a slash gives -1, so name is the whole text and folder is empty.
    const int slash = path.ReverseFind('/');
    const CString name = path.Mid(slash + 1);
    const CString folder = path.Left(slash + 1);
    // Gets a final slash like folder has, so that /data matches only files directly in it and not
    // those in /data2.
    CString current = lpszCurDir ? CString(lpszCurDir).Left(std::max(nCurDir, 0)) : CString();
    if (!current.IsEmpty() && current.Right(1) != "/") current += "/";
    if (!current.IsEmpty() && folder == current) {
        strName = name;
        return TRUE;
    }
    if (path.GetLength() <= m_nMaxDisplayLength) {
        strName = path;
        return TRUE;
    }
    // "/first/…/last/name": folders go from the middle until it fits.
    std::vector<CString> parts;
    for (int start = 1; start < slash;) {
        int end = path.Find('/', start);
        if (end < 0 || end > slash) end = slash;
        parts.push_back(path.Mid(start, end - start));
        start = end + 1;
    }
    const CString ellipsis = "...";
    // Keeps the first folder and ever fewer of the last ones. With a limit of 30,
    // "/home/user/projects/data/file.zvn" (33) is tried as "/home/.../projects/data/file.zvn" (32)
    // and then "/home/.../data/file.zvn" (23), which fits. A path with a single folder skips the
    // loop and falls back to the name.
    for (size_t keepTail = parts.size() > 1 ? parts.size() - 1 : 0; keepTail-- > 0;) {
        CString shortened = "/" + parts.front() + "/" + ellipsis + "/";
        for (size_t i = parts.size() - keepTail; i < parts.size(); ++i)
            shortened += parts[i] + "/";
        shortened += name;
        if (shortened.GetLength() <= m_nMaxDisplayLength) {
            strName = shortened;
            return TRUE;
        }
    }
    strName = bAtLeastName || name.GetLength() <= m_nMaxDisplayLength ? name : name.Left(m_nMaxDisplayLength);
    return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    char cwd[PATH_MAX] = {};
    // An empty folder text switches off the current-folder case in GetDisplayName.
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    std::vector<CString> texts;
    for (int i = 0; i < GetSize(); ++i) {
        CString shown;
        if (!GetDisplayName(shown, i, cwd, static_cast<int>(strlen(cwd)))) continue;
        // Done after the shortening, so the doubled characters do not count towards the display
        // length.
        shown.Replace("&", "&&"); // shown as it is, not as an access key
        CString text;
        text.Format("&%d %s", static_cast<int>(texts.size()) + 1, static_cast<LPCSTR>(shown));
        texts.push_back(text);
    }
    if (texts.empty()) {
        // The second argument is the number of slots, not the number of texts passed.
        pCmdUI->SetMenuItems({m_strOriginal}, static_cast<UINT>(GetSize()));
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->SetMenuItems(texts, static_cast<UINT>(GetSize()));
}
