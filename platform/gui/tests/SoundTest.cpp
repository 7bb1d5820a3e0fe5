#include "platform/gui/Sound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/core/MessageBoxHook.h"

namespace {

struct Recorded {
    Recorded()
    {
        previous = QxSetSoundRecorder([this](const QxSoundRequest& r) { requests.push_back(r); });
    }
    ~Recorded() { QxSetSoundRecorder(previous); }
    QxSoundRecorder previous;
    std::vector<QxSoundRequest> requests;
};

} // namespace

TEST(Sound, BeepsAndAliasesAreRequested)
{
    Recorded sounds;
    EXPECT_TRUE(MessageBeep(MB_ICONHAND));
    EXPECT_TRUE(MessageBeep(MB_SIMPLEBEEP));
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
    auto put32 = [f](unsigned v) { std::fwrite(&v, 4, 1, f); };
    auto put16 = [f](unsigned short v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    put32(36 + samples);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    std::fwrite("data", 1, 4, f);
    put32(samples);
    for (unsigned i = 0; i < samples; ++i)
        std::fputc(128, f);
    std::fclose(f);

    Recorded sounds;
    EXPECT_TRUE(PlaySound(path, nullptr, SND_ASYNC));               // an existing file needs no flag
    EXPECT_TRUE(PlaySound(path, nullptr, SND_SYNC | SND_FILENAME)); // returns once it has ended
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
    EXPECT_FALSE(PlaySound("anything", nullptr, SND_MEMORY)); // sounds in memory are not offered
    ASSERT_EQ(sounds.requests.size(), 3u);
    EXPECT_EQ(sounds.requests[0].kind, QxSoundRequest::Play);
    EXPECT_EQ(sounds.requests[0].sound, path);
    EXPECT_EQ(sounds.requests[1].kind, QxSoundRequest::Play);
    EXPECT_EQ(sounds.requests[2].kind, QxSoundRequest::Stop);
    std::remove(path);
}
