/*
 * Checks how PlaySound, MessageBeep and QxDecodeWave turn requests into recorded entries and
 * decoded clips. Two scoped helpers stand at the ends of that path: Recorded captures the
 * requests, and Sink takes the place of the audio output and decides whether a device seems
 * present. Both put the former hook back when they go out of scope, so a test declares them before
 * its first sound call. The resource image comes through Ding, and one test writes its own wave
 * file.
 */
#include "platform/gui/Sound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/SoundResources.h"
#include "platform/gui/tests/DialogsResource.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Resources.h"

namespace {

// The recorder's lambda holds this object's address, so the object has to stay where it was built
// until its destructor reinstalls the previous recorder.
struct Recorded {
    Recorded()
    {
        previous = QxSetSoundRecorder([this](const QxSoundRequest& r) { requests.push_back(r); });
    }
    ~Recorded() { QxSetSoundRecorder(previous); }
    QxSoundRecorder previous;
    std::vector<QxSoundRequest> requests;
};

// An audio output of the test's own: what reached it, and whether it has a device.
struct Sink {
    explicit Sink(bool device)
    {
        // The clip is stored before the answer is given, so a Sink built with false still counts
        // what was offered to it. The returned flag is what the output reports as having a device.
        previous = QxSetAudioOutput([this, device](const QxSoundClip& clip) {
            clips.push_back(clip);
            return device;
        });
    }
    ~Sink() { QxSetAudioOutput(previous); }
    QxAudioOutput previous;
    std::vector<QxSoundClip> clips;
};

// A missing resource fails the test without ending it. The caller then gets a reference to a
// static empty record, which stays valid after the return.
const QxRcFile& Ding()
{
    const QxRcFile* file = QxFindSoundResource(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_DING));
    EXPECT_NE(file, nullptr);
    static const QxRcFile none{};
    return file ? *file : none;
}

} // namespace

TEST(Sound, AResourceSoundReachesTheAudioOutputDecoded)
{
    Recorded sounds;
    Sink sink(true);
    EXPECT_TRUE(PlaySound(MAKEINTRESOURCE(IDR_DING), AfxGetResourceHandle(), SND_RESOURCE | SND_ASYNC));
    ASSERT_EQ(sink.clips.size(), 1u);
    // A copy, not a reference: the second play below pushes onto the same vector, which may move
    // its elements, and this clip is compared with the new one afterwards.
    const QxSoundClip clip = sink.clips[0];
    EXPECT_EQ(clip.sampleRate, 8000);
    EXPECT_EQ(clip.channels, 1);
    EXPECT_EQ(clip.bitsPerSample, 16);
    // 160 bytes are 80 samples of 16 bits on one channel, 10 ms at 8000 Hz.
    ASSERT_EQ(clip.samples.size(), 160u) << "the data chunk, past the list chunk before it";
    // Bytes 2 and 3 form the second sample, low byte first. Its value is 37 - 1000 = -963, which
    // as unsigned 16 bits is 64573 or 0xFC3D, so the bytes are 0x3D and 0xFC. The cast is needed
    // because the left side is put together without a sign.
    EXPECT_EQ(clip.samples[2] | (clip.samples[3] << 8), static_cast<uint16_t>(37 - 1000));
    EXPECT_FALSE(clip.wait);
    ASSERT_EQ(sounds.requests.size(), 1u);
    // A resource given by number is recorded as text, a "#" followed by the number.
    EXPECT_EQ(sounds.requests[0].sound, CString("#9100"));
    // The same image from memory, played synchronously.
    EXPECT_TRUE(PlaySound(reinterpret_cast<LPCSTR>(Ding().bytes), nullptr, SND_MEMORY | SND_SYNC));
    ASSERT_EQ(sink.clips.size(), 2u);
    EXPECT_EQ(sink.clips[1].samples, clip.samples);
    EXPECT_TRUE(sink.clips[1].wait);
    // A resource the module lacks: the default beep, or nothing.
    EXPECT_TRUE(PlaySound(MAKEINTRESOURCE(IDR_DING + 1), AfxGetResourceHandle(), SND_RESOURCE | SND_ASYNC));
    EXPECT_FALSE(PlaySound(MAKEINTRESOURCE(IDR_DING + 1), AfxGetResourceHandle(),
                           SND_RESOURCE | SND_ASYNC | SND_NODEFAULT));
    // Still the two clips from before: neither call for the missing resource reached the output,
    // though the first of them returned TRUE.
    EXPECT_EQ(sink.clips.size(), 2u);
}

TEST(Sound, WithoutAnAudioDeviceSoundsOfResourcesAnswerFalse)
{
    Sink sink(false);
    EXPECT_FALSE(PlaySound(MAKEINTRESOURCE(IDR_DING), AfxGetResourceHandle(), SND_RESOURCE | SND_ASYNC));
    EXPECT_EQ(sink.clips.size(), 1u) << "the output was asked";
}

TEST(Sound, OnlyWholePcmWavesDecode)
{
    const QxRcFile& ding = Ding();
    const std::vector<BYTE> good(ding.bytes, ding.bytes + ding.size);
    QxSoundClip clip;
    // The untouched image must decode first. Otherwise the cases below could fail for a reason
    // other than the byte they spoil.
    ASSERT_TRUE(QxDecodeWave(good.data(), good.size(), &clip));
    struct Case {
        const char* what;
        // Takes the vector itself, not a pointer to bytes, because some cases shorten the image.
        // The offsets are those of a RIFF file whose format chunk comes first: 20 is the format
        // tag, 22 the channel count, 34 the bits per sample, and 40 the size of the chunk that
        // follows.
        std::function<void(std::vector<BYTE>&)> spoil;
    };
    const Case cases[] = {
        {"no RIFF", [](std::vector<BYTE>& b) { b[0] = 'X'; }},
        {"not PCM", [](std::vector<BYTE>& b) { b[20] = 3; }},
        {"24-bit samples", [](std::vector<BYTE>& b) { b[34] = 24; }},
        {"a chunk longer than the file", [](std::vector<BYTE>& b) { b[40] = 0xFF; }},
        {"cut short in the header", [](std::vector<BYTE>& b) { b.resize(20); }},
        {"no data chunk", [](std::vector<BYTE>& b) { b.resize(48); }},
        {"no channels", [](std::vector<BYTE>& b) { b[22] = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one spoiled field never carries over into the next.
        std::vector<BYTE> bytes = good;
        c.spoil(bytes);
        EXPECT_FALSE(QxDecodeWave(bytes.data(), bytes.size(), &clip));
    }
}

TEST(Sound, BeepsAndAliasesAreRequested)
{
    Recorded sounds;
    EXPECT_TRUE(MessageBeep(MB_ICONHAND));
    EXPECT_TRUE(MessageBeep(MB_SIMPLEBEEP));
    // An alias is recorded as a Play request under its own name, unlike the two beeps, which carry
    // their type in the flags.
    EXPECT_TRUE(PlaySound("SystemQuestion", nullptr, SND_ALIAS | SND_ASYNC));
    ASSERT_EQ(sounds.requests.size(), 3u);
    EXPECT_EQ(sounds.requests[0].kind, QxSoundRequest::Beep);
    EXPECT_EQ(sounds.requests[0].flags, static_cast<DWORD>(MB_ICONHAND));
    EXPECT_EQ(sounds.requests[1].flags, MB_SIMPLEBEEP);
    EXPECT_EQ(sounds.requests[2].kind, QxSoundRequest::Play);
    EXPECT_EQ(sounds.requests[2].sound, "SystemQuestion");
}

TEST(Sound, AMissingFileBeepsUnlessNoDefault)
{
    Recorded sounds;
    EXPECT_FALSE(PlaySound("/nonexistent/ding.wav", nullptr, SND_FILENAME | SND_NODEFAULT | SND_ASYNC));
    // With SND_NODEFAULT the failed call leaves no request at all, so the single entry counted
    // below belongs to the second call.
    EXPECT_TRUE(sounds.requests.empty());
    EXPECT_TRUE(PlaySound("/nonexistent/ding.wav", nullptr, SND_FILENAME | SND_ASYNC));
    ASSERT_EQ(sounds.requests.size(), 1u);
    EXPECT_EQ(sounds.requests[0].kind, QxSoundRequest::Beep); // the default sound instead
}

TEST(Sound, FilesPlayAndANullSoundStops)
{
    const char* path = "/tmp/qx-sound-test.wav";
    // A tenth of a second of silence, 8 kHz mono 8-bit.
    const unsigned samples = 800;
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    // Writes the value's bytes as they lie in memory, which gives the little-endian fields of a
    // wave file on a little-endian host.
    auto put32 = [f](unsigned v) { std::fwrite(&v, 4, 1, f); };
    auto put16 = [f](unsigned short v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk, 8 for
    // the data header and 800 samples make 836.
    put32(36 + samples);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    // Bytes per second: 8000 samples of one channel and one byte. The block size after it is 1 for
    // the same reason.
    put32(8000);
    put16(1);
    put16(8);
    std::fwrite("data", 1, 4, f);
    put32(samples);
    // Samples of 8 bits are unsigned, so silence is the midpoint 128 and not 0.
    for (unsigned i = 0; i < samples; ++i)
        std::fputc(128, f);
    // Closing flushes the buffered bytes, so the file is complete before PlaySound opens it.
    std::fclose(f);

    Recorded sounds;
    EXPECT_TRUE(PlaySound(path, nullptr, SND_ASYNC));               // an existing file needs no flag
    EXPECT_TRUE(PlaySound(path, nullptr, SND_SYNC | SND_FILENAME)); // returns once it has ended
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
    EXPECT_FALSE(PlaySound("anything", nullptr, SND_MEMORY)); // no wave image
    // Three entries for four calls: the rejected memory sound adds none, while the null sound
    // counts as a Stop.
    ASSERT_EQ(sounds.requests.size(), 3u);
    EXPECT_EQ(sounds.requests[0].kind, QxSoundRequest::Play);
    EXPECT_EQ(sounds.requests[0].sound, path);
    EXPECT_EQ(sounds.requests[1].kind, QxSoundRequest::Play);
    EXPECT_EQ(sounds.requests[2].kind, QxSoundRequest::Stop);
    std::remove(path);
}
