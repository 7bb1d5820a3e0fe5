#include "platform/gui/Sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>

#include "platform/core/MessageBoxHook.h"

namespace qxsound {

std::mutex& RecorderMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
QxSoundRecorder& Recorder()
{
    static auto* r = new QxSoundRecorder;
    return *r;
}

void Record(QxSoundRequest::Kind kind, const CString& sound, DWORD flags)
{
    QxSoundRecorder recorder;
    {
        std::lock_guard lk(RecorderMutex());
        recorder = Recorder();
    }
    if (recorder) recorder(QxSoundRequest{kind, sound, flags});
}

bool OnGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs f on the GUI thread (queued from other threads); without an application nothing sounds.
template <class F> void OnGui(F&& f)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (OnGuiThread())
        f();
    else
        QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::QueuedConnection);
}

// The one wave file that plays at a time, owned by the GUI thread.
QSoundEffect*& Effect()
{
    static QSoundEffect* effect = nullptr;
    return effect;
}
bool g_playing = false; // guarded by being touched on the GUI thread only, or under this lock
std::mutex& PlayingMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

void StopEffect()
{
    if (QSoundEffect* e = Effect()) e->stop();
}

// A short sine tone for the beeps: the type picks the pitch.
void Tone(UINT type)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const double hz = type == MB_ICONHAND          ? 330.0
                      : type == MB_ICONEXCLAMATION ? 660.0
                      : type == MB_ICONQUESTION    ? 550.0
                      : type == MB_ICONASTERISK    ? 880.0
                                                   : 750.0;
    const int samples = format.sampleRate() / 6;
    auto* data = new QByteArray(samples * 2, '\0');
    auto* pcm = reinterpret_cast<qint16*>(data->data());
    for (int i = 0; i < samples; ++i)
        pcm[i] = static_cast<qint16>(8000.0 * std::sin(2.0 * M_PI * hz * i / format.sampleRate()));
    auto* buffer = new QBuffer(data);
    buffer->open(QIODevice::ReadOnly);
    auto* sink = new QAudioSink(device, format);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink, buffer, data](QAudio::State s) {
        if (s != QAudio::IdleState && s != QAudio::StoppedState) return;
        sink->disconnect(); // stopping reports once more
        sink->stop();
        sink->deleteLater();
        buffer->deleteLater();
        delete data;
    });
    sink->start(buffer);
}

bool IsFile(const CString& path)
{
    struct stat st {};
    return !path.IsEmpty() && stat(path.GetString(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace qxsound

QxSoundRecorder QxSetSoundRecorder(QxSoundRecorder recorder)
{
    std::lock_guard lk(qxsound::RecorderMutex());
    return std::exchange(qxsound::Recorder(), std::move(recorder));
}

BOOL QxHasAudioDevice()
{
    return qxsound::OnGuiThread() && !QMediaDevices::defaultAudioOutput().isNull();
}

BOOL MessageBeep(UINT type)
{
    qxsound::Record(QxSoundRequest::Beep, CString(), type);
    qxsound::OnGui([type] { qxsound::Tone(type); });
    return TRUE;
}

BOOL PlaySound(LPCSTR sound, HMODULE, DWORD flags)
{
    if (!sound || (flags & SND_PURGE)) {
        qxsound::Record(QxSoundRequest::Stop, CString(), flags);
        qxsound::OnGui([] { qxsound::StopEffect(); });
        return TRUE;
    }
    if ((flags & SND_MEMORY) || (flags & SND_RESOURCE) == SND_RESOURCE) return FALSE;
    const CString name(sound);
    const bool file = (flags & SND_FILENAME) || (!(flags & SND_ALIAS) && qxsound::IsFile(name));
    if (file && !qxsound::IsFile(name)) {
        if (flags & SND_NODEFAULT) return FALSE;
        return MessageBeep(MB_OK);
    }
    if ((flags & SND_NOSTOP)) {
        std::lock_guard lk(qxsound::PlayingMutex());
        if (qxsound::g_playing) return FALSE;
    }
    qxsound::Record(QxSoundRequest::Play, name, flags);
    if (!file) {
        // A system alias: its beep.
        const UINT beep = strcasecmp(sound, "SystemHand") == 0          ? MB_ICONHAND
                          : strcasecmp(sound, "SystemExclamation") == 0 ? MB_ICONEXCLAMATION
                          : strcasecmp(sound, "SystemQuestion") == 0    ? MB_ICONQUESTION
                          : strcasecmp(sound, "SystemAsterisk") == 0    ? MB_ICONASTERISK
                                                                        : MB_OK;
        qxsound::OnGui([beep] { qxsound::Tone(beep); });
        return TRUE;
    }
    const bool loop = (flags & SND_LOOP) && (flags & SND_ASYNC);
    const QString path = QString::fromUtf8(name.GetString());
    const auto start = [path, loop] {
        if (QMediaDevices::defaultAudioOutput().isNull()) return; // silent without a device
        QSoundEffect*& e = qxsound::Effect();
        if (!e) {
            e = new QSoundEffect(QCoreApplication::instance());
            QObject::connect(e, &QSoundEffect::playingChanged, e, [e] {
                std::lock_guard lk(qxsound::PlayingMutex());
                qxsound::g_playing = e->isPlaying();
            });
        }
        e->stop();
        e->setSource(QUrl::fromLocalFile(path));
        e->setLoopCount(loop ? QSoundEffect::Infinite : 1);
        e->play();
    };
    qxsound::OnGui(start);
    if (!(flags & SND_ASYNC) && qxsound::OnGuiThread() && qxsound::Effect() &&
        !QMediaDevices::defaultAudioOutput().isNull()) {
        // Synchronous: the GUI thread waits for the end, serving its events meanwhile.
        QEventLoop wait;
        QObject::connect(qxsound::Effect(), &QSoundEffect::playingChanged, &wait, [&wait] {
            if (!qxsound::Effect()->isPlaying()) wait.quit();
        });
        QTimer::singleShot(60000, &wait, &QEventLoop::quit); // a sound never holds the program longer
        if (qxsound::Effect()->isPlaying() || qxsound::Effect()->status() == QSoundEffect::Loading)
            wait.exec();
    }
    return TRUE;
}
