// The showcase's tools page: the view handler with the tools server's own object, its "Tools"
// group in the tree under a bold root and the chance-of-success tool over the view area, pictured
// as OUT-tools.png.
#pragma once

#include <functional>
#include <string>

#include "platform/core/wintypes.h"

class CPortfolio;
class CToolsBase;
class CTreeCtrlExt;

// With verify, checks the bold root row of the group and a slider strip of the tool.
bool WriteToolsPage(const std::string& path, bool fromScreen, bool verify);

// The tools server's page harness: the view handler with the server's own object over a page of
// the title, its portfolio filled by `fill`, the "Tools" group open and the tool of `index`
// selected; `picture` runs while they live, with the page's window, the tree and the tool (null
// when the host made none), and answers the page's result.
using TToolPagePicture = std::function<bool(HWND host, CTreeCtrlExt& tree, CToolsBase* tool)>;
bool WithToolsServerPage(const char* title, int index, const std::function<void(CPortfolio&)>& fill,
                         const TToolPagePicture& picture);
