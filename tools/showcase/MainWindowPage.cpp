#include "tools/showcase/MainWindowPage.h"

#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/core/DesktopIntegration.h"
#include "app/core/MainFrame.h"
#include "app/core/ZEVAApp.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "platform/module/ModuleState.h"
#include "tools/showcase/PageProbes.h"

namespace {

namespace fs = std::filesystem;

// A settings store and a data folder of their own for the page, removed afterwards.
class TemporaryPlace {
public:
    TemporaryPlace()
    {
        std::string pattern = (fs::temp_directory_path() / "zeva-main-window-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_root = pattern;
        if (const char* old = std::getenv("QX_REGISTRY")) m_oldRegistry = old;
        // The store of this process and of the programs it starts (the registrar).
        setenv("QX_REGISTRY", (m_root / "registry.db").c_str(), 1);
        m_previousStore = CSettingsStore::Instance().UseDatabase((m_root / "registry.db").string());
        fs::create_directories(m_root / "data");
    }
    ~TemporaryPlace()
    {
        CSettingsStore::Instance().UseDatabase(m_previousStore);
        if (m_oldRegistry)
            setenv("QX_REGISTRY", m_oldRegistry->c_str(), 1);
        else
            unsetenv("QX_REGISTRY");
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    fs::path DataHome() const { return m_root / "data"; }

private:
    fs::path m_root;
    std::optional<std::string> m_oldRegistry;
    std::string m_previousStore;
};

bool Probe(const char* name, const QImage& image, POINT at, bool (*test)(COLORREF))
{
    const COLORREF got = At(image, at);
    std::printf("probe %-22s (%3ld, %3ld) %06X\n", name, static_cast<long>(at.x), static_cast<long>(at.y),
                static_cast<unsigned>(got));
    if (got != CLR_INVALID && test(got)) return true;
    std::fprintf(stderr, "qxshowcase: main window: %s is %06X\n", name, static_cast<unsigned>(got));
    return false;
}

} // namespace

bool WriteMainWindowPage(const std::string& path, bool fromScreen, bool verify)
{
    const AFX_MODULE_STATE saved = *AfxGetStaticModuleState();
    bool written = false, verified = true;
    {
        TemporaryPlace place;
        // The desktop's caches are not touched by a picture.
        const DesktopToolRunner runner =
            SetDesktopToolRunner([](const std::vector<CString>&) { return true; });
        CZEVAApp app;
        app.SetArguments({});
        app.SetDesktopDataHome(place.DataHome().c_str());
        // The start ends with the window shown and painted.
        const auto started = std::chrono::steady_clock::now();
        const BOOL up = app.Start();
        const auto painted = std::chrono::steady_clock::now();
        std::printf("main window painted %lld ms after the start began (first start on a new store)\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(painted - started).count()));
        if (!up || !app.m_pMainWnd) {
            std::fprintf(stderr, "qxshowcase: the main program did not start\n");
            app.ExitInstance();
            SetDesktopToolRunner(runner);
            *AfxGetStaticModuleState() = saved;
            return false;
        }
        const HWND frame = app.m_pMainWnd->m_hWnd;
        SetWindowPos(frame, nullptr, 0, 0, 1024, 768, SWP_NOZORDER | SWP_NOMOVE);
        PumpUntilIdle();
        written = QxWriteWindowPng(frame, path.c_str(), fromScreen) != FALSE;
        if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (written && verify) {
            const QImage image(QString::fromStdString(path));
            verified = image.width() == 1024 && image.height() == 768;
            // The caption band carries the frame's gradient; the client shows the form.
            verified &= Probe("caption band", image, POINT{400, 10},
                              [](COLORREF c) { return c != RGB(255, 255, 255); });
        }
        app.ExitInstance();
        SetDesktopToolRunner(runner);
    }
    *AfxGetStaticModuleState() = saved;
    PumpUntilIdle();
    return written && verified;
}
