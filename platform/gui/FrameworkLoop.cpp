#include "platform/gui/FrameworkLoop_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "platform/core/WndLayer.h"
#include "platform/gui/Frame.h"

namespace qxframeworkloop {

// Runs the idle passes whenever the outermost loop of the application is about to wait: one pass
// per wait while the idle procedure wants more, and none again until a user's message came.
// Modal loops inside it have idle work of their own.
class IdleDriver : public QObject {
public:
    IdleDriver(QxIdleProc idle, void* context) : m_idle(idle), m_context(context)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Pass(); });
    }

    int Run()
    {
        m_level = QThread::currentThread()->loopLevel() + 1;
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(
                dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Arm(); },
                Qt::DirectConnection);
        }
        Arm();
        return QCoreApplication::exec();
    }

    void Note(const MSG& msg)
    {
        if (!QxIsIdleMessage(msg)) return;
        m_wanted = true;
        m_count = 0;
    }

private:
    bool Outermost() const { return QThread::currentThread()->loopLevel() <= m_level; }
    void Arm()
    {
        if (m_idle && m_wanted && Outermost() && !m_timer.isActive()) m_timer.start();
    }
    void Pass()
    {
        if (!m_wanted || !Outermost()) return;
        if (!m_idle(m_context, m_count++)) m_wanted = false;
    }

    QxIdleProc m_idle;
    void* m_context;
    QTimer m_timer;
    int m_level = 1;
    LONG m_count = 0;
    bool m_wanted = true;
};

thread_local IdleDriver* t_driver = nullptr;

int RunLoop(QxIdleProc idle, void* context)
{
    if (!QCoreApplication::instance()) return -1;
    IdleDriver driver(idle, context);
    IdleDriver* outer = t_driver;
    t_driver = &driver;
    const int code = driver.Run();
    t_driver = outer;
    return code;
}

} // namespace qxframeworkloop

void QxNoteDispatchedMessage(const MSG& msg)
{
    if (qxframeworkloop::t_driver) qxframeworkloop::t_driver->Note(msg);
}

void QxInstallFrameworkLoop()
{
    QxSetRunLoopHook(&qxframeworkloop::RunLoop);
    QxSetIdleUpdateHook(&QxIdleUpdateCmdUI);
}
