// Help requests opened as local pages.
#include <sys/stat.h>

#include "platform/core/Shell.h"
#include "platform/gui/HelpOpener.h"

namespace qxhelp {

// Turns a help request into one local page path and hands that path to the user's program.
// HtmlHelp asks QxHelpPage for the page; QxHelpPage derives the folder from the help file's name,
// picks a candidate by command and returns it once stat has found a regular file there. An empty
// string is the failure signal between the two, and nothing is launched for it.
bool IsRegularFile(const CString& path)
{
    struct stat st{};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// "/dir/Name.chm" → "/dir/Name/" (a name without a type gets the folder of its own name).
CString PageFolder(LPCSTR helpFile)
{
    CString folder = helpFile;
    const int slash = folder.ReverseFind('/');
    const int dot = folder.ReverseFind('.');
    // A dot counts only behind the last slash: in "/a.b/Name" the dot is at 2 and the slash at 4,
    // so nothing is cut.
    if (dot > slash) folder = folder.Left(dot);
    return folder + "/";
}

// A topic name stays inside the folder: relative, no ".." part, no control character.
bool IsSafeTopic(const CString& topic)
{
    if (topic.IsEmpty() || topic[0] == '/') return false;
    for (int i = 0; i < topic.GetLength(); ++i) {
        if (static_cast<unsigned char>(topic[i]) < 0x20) return false;
    }
    CString rest = topic;
    while (!rest.IsEmpty()) {
        const int slash = rest.Find('/');
        const CString part = slash < 0 ? rest : rest.Left(slash);
        if (part == "..") return false;
        rest = slash < 0 ? CString() : rest.Mid(slash + 1);
    }
    return true;
}

} // namespace qxhelp

CString QxHelpPage(LPCSTR helpFile, UINT command, DWORD_PTR dwData)
{
    if (!helpFile || !*helpFile) return {};
    const CString folder = qxhelp::PageFolder(helpFile);
    const CString index = folder + "index.html";
    switch (command) {
    case HH_HELP_CONTEXT: {
        CString page;
        page.Format("%s%lu.html", static_cast<LPCSTR>(folder), static_cast<unsigned long>(dwData));
        if (qxhelp::IsRegularFile(page)) return page;
        page.Format("%s%lu.htm", static_cast<LPCSTR>(folder), static_cast<unsigned long>(dwData));
        if (qxhelp::IsRegularFile(page)) return page;
        break;
    }
    case HH_DISPLAY_TOPIC: {
        if (!dwData) break;
        const CString topic = reinterpret_cast<LPCSTR>(dwData);
        if (!qxhelp::IsSafeTopic(topic)) return {};
        const CString page = folder + topic;
        // A named topic that is missing gives an empty result, while a missing context page goes
        // on to the index.
        return qxhelp::IsRegularFile(page) ? page : CString();
    }
    case HH_DISPLAY_TOC:
    case HH_DISPLAY_INDEX:
    case HH_DISPLAY_SEARCH: break;
    default: return {};
    }
    return qxhelp::IsRegularFile(index) ? index : CString();
}

HWND HtmlHelp(HWND hwndCaller, LPCSTR helpFile, UINT command, DWORD_PTR dwData)
{
    const CString page = QxHelpPage(helpFile, command, dwData);
    if (page.IsEmpty()) return nullptr;
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecute(hwndCaller, "open", page, nullptr, nullptr, 1));
    // ShellExecute reports success as a value above 32; smaller values are error codes.
    return result > 32 ? hwndCaller : nullptr;
}
