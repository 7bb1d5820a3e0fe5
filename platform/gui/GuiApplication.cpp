/*
 * Keeps the QApplication beside the argument storage it refers to and starts the window layer
 * after it. If an application already exists, the object stays empty, so its destructor ends
 * nothing.
 */
#include "platform/gui/GuiApplication.h"

#include "platform/gui/Windows.h"

#include <QApplication>

#include <string>
#include <vector>

struct CQtApplication::Impl {
    int argc = 0;
    std::vector<std::string> args;
    std::vector<char*> argv;
    QApplication* app = nullptr;
};

CQtApplication::CQtApplication(int argc, char** argv) : m_impl(new Impl)
{
    if (QCoreApplication::instance()) return;
    m_impl->args.emplace_back(argc > 0 && argv ? argv[0] : "zeva");
    for (int i = 1; i < argc && argv; ++i)
        m_impl->args.emplace_back(argv[i]);
    // Pointers are taken only once args is complete: a growing vector may move its strings and
    // leave argv dangling.
    for (auto& a : m_impl->args)
        m_impl->argv.push_back(a.data());
    m_impl->argv.push_back(nullptr);
    m_impl->argc = static_cast<int>(m_impl->args.size());
    m_impl->app = new QApplication(m_impl->argc, m_impl->argv.data());
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QxInstallWindowLayer();
}

CQtApplication::~CQtApplication()
{
    delete m_impl->app;
    delete m_impl;
}

int CQtApplication::Exec()
{
    return QApplication::exec();
}

bool CQtApplication::Exists()
{
    return QCoreApplication::instance() != nullptr;
}
