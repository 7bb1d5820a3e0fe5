/*
 * Turns Windows-style sound calls into QtMultimedia playback. A call to PlaySound or MessageBeep
 * is first noted with the recorder, then moves to the GUI thread through OnGui, because the effect
 * and the clip sink live there. Wave files go to one reused QSoundEffect. Memory images and
 * resources are decoded into a clip and handed to a replaceable output, whose default plays them
 * through a QAudioSink. Aliases and beeps become generated sine tones. The recorder, the output
 * and the playing flag are shared between threads, so each has its own mutex.
 */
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

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/SoundResources.h"
#include "platform/module/Resources.h"

namespace qxsound {

// The mutex is allocated once and never destroyed, so a sound requested while static objects are
// being torn down still finds it. The other accessors built on new follow the same pattern.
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

// Tells the recorder, if one is set, what was asked for. The callers do this before they look for
// an audio device, so a request is seen even where nothing can sound.
void Record(QxSoundRequest::Kind kind, const CString& sound, DWORD flags)
{
    // The function is copied under the lock and called after it is released. A recorder may
    // therefore take its time, or call QxSetSoundRecorder itself, without deadlocking on this
    // mutex.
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
    // On the GUI thread f has run by the time OnGui returns. From another thread it is only
    // queued, so f must own what it uses: the callers capture by value.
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

// The clip playing through a sink (sounds of memory and resources), owned by the GUI thread.
QAudioSink*& ClipSink()
{
    static QAudioSink* sink = nullptr;
    return sink;
}

void StopClip()
{
    // The slot is emptied before stop(), so the state handler in StartClip finds that this sink is
    // no longer the current one and cleans it up without touching the slot again.
    if (QAudioSink* sink = std::exchange(ClipSink(), nullptr)) sink->stop(); // its handler deletes it
}

void StopEffect()
{
    if (QSoundEffect* e = Effect()) e->stop();
    StopClip();
}

std::mutex& OutputMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
QxAudioOutput& Output()
{
    static auto* o = new QxAudioOutput;
    return *o;
}

// Plays a clip on the GUI thread; a waiting caller's loop runs until it has ended.
void StartClip(const QxSoundClip& clip)
{
    StopEffect();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;
    QAudioFormat format;
    format.setSampleRate(clip.sampleRate);
    format.setChannelCount(clip.channels);
    format.setSampleFormat(clip.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    // QBuffer reads from this byte array without owning it. The samples are copied because
    // playback goes on after the caller's clip is gone; the state handler deletes the array.
    auto* data = new QByteArray(reinterpret_cast<const char*>(clip.samples.data()),
                                static_cast<qsizetype>(clip.samples.size()));
    auto* buffer = new QBuffer(data);
    buffer->open(QIODevice::ReadOnly);
    auto* sink = new QAudioSink(device, format);
    // The sink is made current before it starts, since the handler compares itself with this slot
    // to decide whether a loop goes on.
    ClipSink() = sink;
    QEventLoop* wait = clip.wait ? new QEventLoop : nullptr;
    const bool loop = clip.loop;
    QObject::connect(sink, &QAudioSink::stateChanged, sink,
                     [sink, buffer, data, loop, wait](QAudio::State s) {
                         if (s != QAudio::IdleState && s != QAudio::StoppedState) return;
                         // Idle means that the buffer has been read to its end. A looping clip
                         // that is still current is rewound and keeps playing; any other falls
                         // through to the cleanup.
                         if (s == QAudio::IdleState && loop && ClipSink() == sink) {
                             buffer->seek(0);
                             return;
                         }
                         // Disconnecting has to come before stop(): the extra state change would
                         // otherwise enter this handler again and delete data a second time.
                         sink->disconnect(); // stopping reports once more
                         if (ClipSink() == sink) ClipSink() = nullptr;
                         sink->stop();
                         sink->deleteLater();
                         buffer->deleteLater();
                         delete data;
                         if (wait) wait->quit();
                     });
    sink->start(buffer);
    if (!wait) return;
    // A sound never holds the program longer than a minute.
    QTimer::singleShot(60000, wait, &QEventLoop::quit);
    wait->exec();
    delete wait;
}

bool DefaultOutput(const QxSoundClip& clip)
{
    // Without an application or a device the answer is false, which PlayImage passes on as FALSE.
    // Off the GUI thread, true means only that the clip was queued.
    if (!QCoreApplication::instance() || QMediaDevices::defaultAudioOutput().isNull()) return false;
    if (OnGuiThread()) {
        StartClip(clip);
    } else {
        QxSoundClip queued = clip;
        queued.wait = false; // a worker does not hold the GUI thread
        OnGui([queued] { StartClip(queued); });
    }
    return true;
}

bool Deliver(const QxSoundClip& clip)
{
    // Copied under the lock and called outside it, as in Record. A replacement output runs on the
    // caller's thread; only DefaultOutput moves the work to the GUI thread.
    QxAudioOutput output;
    {
        std::lock_guard lk(OutputMutex());
        output = Output();
    }
    return output ? output(clip) : DefaultOutput(clip);
}

uint32_t Le32(const BYTE* p)
{
    // The top byte is widened to unsigned before the shift, because shifting a value of 0x80 or
    // more by 24 would overflow a signed int. The bytes 24 08 00 00 give 0x0824, or 2084.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const BYTE* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The bytes of a wave image in memory: its RIFF header says how many there are.
size_t MemoryImageSize(const BYTE* bytes)
{
    // A size of 0 makes QxDecodeWave refuse the image, so a wrong tag ends as FALSE in PlaySound.
    if (std::memcmp(bytes, "RIFF", 4) != 0) return 0;
    // The header's count leaves out the four tag bytes and the count itself, hence the 8: a count
    // of 36 means an image of 44 bytes.
    return static_cast<size_t>(Le32(bytes + 4)) + 8;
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
    // MB_OK, MB_SIMPLEBEEP and unknown types share the last pitch, so a type is never refused.
    const double hz = type == MB_ICONHAND          ? 330.0
                      : type == MB_ICONEXCLAMATION ? 660.0
                      : type == MB_ICONQUESTION    ? 550.0
                      : type == MB_ICONASTERISK    ? 880.0
                                                   : 750.0;
    // A sixth of a second: 22050 / 6 = 3675 samples, which take 7350 bytes at two bytes each.
    const int samples = format.sampleRate() / 6;
    auto* data = new QByteArray(samples * 2, '\0');
    auto* pcm = reinterpret_cast<qint16*>(data->data());
    for (int i = 0; i < samples; ++i)
        pcm[i] = static_cast<qint16>(8000.0 * std::sin(2.0 * M_PI * hz * i / format.sampleRate()));
    auto* buffer = new QBuffer(data);
    buffer->open(QIODevice::ReadOnly);
    // This sink is not put into ClipSink, so StopEffect does not reach a beep; it ends by itself
    // and its handler frees the sink, the buffer and the data.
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

// Walks the chunks after the 12-byte header and fills a local clip, so *clip is left untouched
// when the answer is false. Chunks other than the format and the data are skipped, and those two
// may come in either order.
bool QxDecodeWave(const BYTE* bytes, size_t size, QxSoundClip* clip)
{
    using namespace qxsound;
    if (!bytes || !clip || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    // The smaller of the two sizes wins: bytes after the RIFF image are ignored, and a header that
    // claims more than the caller has cannot lead past the buffer.
    const size_t end = std::min<size_t>(size, static_cast<size_t>(Le32(bytes + 4)) + 8);
    QxSoundClip out;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= end;) {
        const BYTE* chunk = bytes + at;
        const size_t length = Le32(chunk + 4);
        // The subtraction cannot wrap, since the loop condition guarantees at + 8 <= end.
        // Comparing this way also avoids adding an untrusted length to an offset.
        if (length > end - at - 8) return false;
        const BYTE* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || Le16(body) != 1) return false; // PCM only
            out.channels = Le16(body + 2);
            // The rate is capped before the cast, so a huge value cannot turn into a negative int.
            out.sampleRate = static_cast<int>(std::min<uint32_t>(Le32(body + 4), 1u << 20));
            out.bitsPerSample = Le16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            out.samples.assign(body, body + length);
        }
        // A chunk of 5 bytes at offset 12 is followed by one at 12 + 8 + 5 + 1 = 26. If the
        // padding byte is absent at the end, at passes end and the loop stops.
        at += 8 + length + (length & 1); // chunks are padded to even sizes
    }
    const bool playable = haveFormat && out.channels >= 1 && out.channels <= 8 && out.sampleRate >= 1000 &&
                          (out.bitsPerSample == 8 || out.bitsPerSample == 16) && !out.samples.empty();
    if (!playable) return false;
    const size_t frame = static_cast<size_t>(out.channels) * (out.bitsPerSample / 8);
    // Drops a trailing partial frame. In 16-bit stereo a frame has 4 bytes, so 10 bytes of samples
    // become 8.
    out.samples.resize(out.samples.size() / frame * frame);
    *clip = std::move(out);
    return true;
}

QxAudioOutput QxSetAudioOutput(QxAudioOutput output)
{
    std::lock_guard lk(qxsound::OutputMutex());
    return std::exchange(qxsound::Output(), std::move(output));
}

BOOL MessageBeep(UINT type)
{
    // The type travels in the request's flags field. TRUE is returned whether or not a tone can be
    // heard.
    qxsound::Record(QxSoundRequest::Beep, CString(), type);
    qxsound::OnGui([type] { qxsound::Tone(type); });
    return TRUE;
}

namespace {

// A wave image in memory or in the module's resources, through the audio output.
BOOL PlayImage(LPCSTR sound, HMODULE module, DWORD flags)
{
    const BYTE* bytes = nullptr;
    size_t size = 0;
    CString name;
    // SND_RESOURCE carries SND_MEMORY's bit: it is asked for first.
    const bool resource = (flags & SND_RESOURCE) == SND_RESOURCE;
    if (!resource) {
        bytes = reinterpret_cast<const BYTE*>(sound);
        size = qxsound::MemoryImageSize(bytes);
    } else if (const QxRcFile* file = QxFindSoundResource(static_cast<HINSTANCE>(module), sound)) {
        bytes = file->bytes;
        size = file->size;
        // An integer resource id is a number carried in the pointer, so it must not be read as
        // text; id 101 is recorded as "#101". An image in memory is recorded with an empty name.
        if (QxIsIntResource(sound))
            name.Format("#%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(sound)));
        else
            name = sound;
    } else {
        return (flags & SND_NODEFAULT) ? FALSE : MessageBeep(MB_OK);
    }
    QxSoundClip clip;
    if (!QxDecodeWave(bytes, size, &clip)) return FALSE;
    if (flags & SND_NOSTOP) {
        std::lock_guard lk(qxsound::PlayingMutex());
        if (qxsound::g_playing) return FALSE;
    }
    // Looping needs SND_ASYNC, because a caller waiting for an endless sound would not get its
    // end.
    clip.loop = (flags & SND_LOOP) && (flags & SND_ASYNC);
    clip.wait = !(flags & SND_ASYNC);
    qxsound::Record(QxSoundRequest::Play, name, flags);
    return qxsound::Deliver(clip) ? TRUE : FALSE;
}

} // namespace

BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags)
{
    if (!sound || (flags & SND_PURGE)) {
        qxsound::Record(QxSoundRequest::Stop, CString(), flags);
        qxsound::OnGui([] { qxsound::StopEffect(); });
        return TRUE;
    }
    if ((flags & SND_MEMORY) || (flags & SND_RESOURCE) == SND_RESOURCE)
        return PlayImage(sound, module, flags);
    const CString name(sound);
    // SND_FILENAME forces a file and SND_ALIAS rules out the look at the disk; with neither, an
    // existing regular file decides. The fallback beep below is therefore reached only for
    // SND_FILENAME with a missing file.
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
        // The effect is created on first use, belongs to the application object and is reused, so
        // the handler that keeps g_playing current is connected just once.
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
    // Only the GUI thread can wait here. On another thread start has merely been queued, so the
    // call returns at once even without SND_ASYNC.
    if (!(flags & SND_ASYNC) && qxsound::OnGuiThread() && qxsound::Effect() &&
        !QMediaDevices::defaultAudioOutput().isNull()) {
        // Synchronous: the GUI thread waits for the end, serving its events meanwhile.
        QEventLoop wait;
        QObject::connect(qxsound::Effect(), &QSoundEffect::playingChanged, &wait, [&wait] {
            if (!qxsound::Effect()->isPlaying()) wait.quit();
        });
        QTimer::singleShot(60000, &wait, &QEventLoop::quit); // a sound never holds the program longer
        // A source that is still loading may not report itself as playing yet, so that state
        // counts as a reason to wait too.
        if (qxsound::Effect()->isPlaying() || qxsound::Effect()->status() == QSoundEffect::Loading)
            wait.exec();
    }
    return TRUE;
}
