/*
 * Answers the loader's questions with modal dialogs on the GUI thread and turns their results into
 * the values the prompt interface promises. The caller waits until the dialog ends, which is why a
 * step may hold the caller's variables by reference. A dialog that is closed without a choice
 * reads as a cancel.
 */
#include "servers/ingestor/WindowedLoaderPrompts.h"

#include "platform/core/WndLayer.h"
#include "platform/module/ModuleState.h"
#include "servers/ingestor/LoaderDialogs.h"
#include "uilib/ChoicesDlg.h"
#include "uilib/FileDialogExt.h"

namespace {

// Runs a dialog step on the GUI thread with this module's resources, whoever asked.
template <class F> LRESULT OnGuiThread(F&& step)
{
    return QxRunOnGuiThread([&step]() -> LRESULT {
        // Switched inside the step, as the module state belongs to a thread and must be set on the
        // one that creates the dialog.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return step();
    });
}

} // namespace

int CWindowedLoaderPrompts::ChooseMissingFileAction()
{
    const LRESULT answer = OnGuiThread([]() -> LRESULT {
        CChoicesDlg dialog(nullptr);
        return dialog.DoModal();
    });
    switch (answer) {
    case CChoicesDlg::kDownload: return kDownload;
    case CChoicesDlg::kLocate: return kLocate;
    default: return kCancel;
    }
}

BOOL CWindowedLoaderPrompts::ChooseDataFile(const CString& initialPath, const CString& filter,
                                            CString& chosen)
{
    CString picked;
    const LRESULT ok = OnGuiThread([&]() -> LRESULT {
        CFileDialogExt dialog(TRUE, "csv", initialPath, OFN_HIDEREADONLY | OFN_NOCHANGEDIR, filter);
        if (dialog.DoModal() != IDOK) return FALSE;
        picked = dialog.GetPathName();
        return TRUE;
    });
    if (!ok) return FALSE;
    // Written only after OK, so a cancelled dialog leaves the caller's text alone.
    chosen = picked;
    return TRUE;
}

int CWindowedLoaderPrompts::SelectMetaStockRecord(CMetaStockReader& reader)
{
    // Answered one up, so that a GUI thread gone (0) reads as nothing picked.
    const LRESULT answer = OnGuiThread([&reader]() -> LRESULT {
        CMetaStockRecSelectorDlg dialog(&reader, nullptr);
        return dialog.DoModal() == IDOK ? dialog.m_nSelectedRecord + 1 : 0;
    });
    // Record 0 travels as 1 and comes back as 0; OK without a selection gives -1 + 1 = 0 and comes
    // back as -1, like a cancel.
    return static_cast<int>(answer) - 1;
}

void InstallWindowedLoaderPrompts()
{
    if (!QxWindowLayerInstalled()) return;
    static CWindowedLoaderPrompts prompts; // lives as long as the module
    SetLoaderPrompts(&prompts);
}
