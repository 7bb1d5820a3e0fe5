// Sounds: PlaySound and MessageBeep through QtMultimedia. Without an audio device every sound is
// silent and the calls still answer as they would have played. A recorder sees every request
// (tests check what would have sounded without a device).
#pragma once

#include <functional>
#include <vector>

#include "platform/core/String.h"
#include "platform/gui/Gdi.h"

#define SND_SYNC 0x0000u
#define SND_ASYNC 0x0001u
#define SND_NODEFAULT 0x0002u
#define SND_MEMORY 0x0004u
#define SND_LOOP 0x0008u
#define SND_NOSTOP 0x0010u
#define SND_PURGE 0x0040u
#define SND_APPLICATION 0x0080u
#define SND_NOWAIT 0x00002000u
#define SND_ALIAS 0x00010000u
#define SND_FILENAME 0x00020000u
#define SND_RESOURCE 0x00040004u
#define SND_ALIAS_ID 0x00110000u
#define SND_SYSTEM 0x00200000u

// The simple beep of MessageBeep (besides the MB_ICON… types).
#define MB_SIMPLEBEEP 0xFFFFFFFFu

// A wave file (SND_FILENAME, or a name that is an existing file) or a system sound alias
// ("SystemAsterisk", "SystemExclamation", "SystemHand", "SystemQuestion", "SystemDefault" …,
// SND_ALIAS); a null sound stops what is playing. A sound that cannot be found plays the
// default beep unless SND_NODEFAULT. A new sound ends the one playing unless SND_NOSTOP (then
// FALSE while one plays). SND_SYNC waits until the sound has ended; SND_LOOP repeats it until
// stopped (asynchronously only). A wave image in memory (SND_MEMORY: `sound` points at its RIFF
// header) or a WAVE resource of `module` (SND_RESOURCE) is decoded here and handed to the audio
// output; those answer FALSE when there is no audio device or the image is no wave we can play.
QXGUI_API BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags);
// The system beep of the type (MB_OK, MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION,
// MB_ICONASTERISK, MB_SIMPLEBEEP), asynchronously.
QXGUI_API BOOL MessageBeep(UINT type);

struct QxSoundRequest {
    enum Kind { Play, Beep, Stop } kind;
    CString sound; // the file or alias; empty for beeps and stops
    DWORD flags;   // PlaySound's flags, or the beep type
};
using QxSoundRecorder = std::function<void(const QxSoundRequest&)>;
// Answers the previous recorder.
QXGUI_API QxSoundRecorder QxSetSoundRecorder(QxSoundRecorder recorder);
// Whether a sound can be heard: an audio output device exists.
QXGUI_API BOOL QxHasAudioDevice();

// A wave decoded to its samples (PCM: 8-bit unsigned or 16-bit signed, interleaved channels).
struct QxSoundClip {
    int sampleRate = 0, channels = 0, bitsPerSample = 0;
    std::vector<BYTE> samples;
    bool loop = false; // until stopped
    bool wait = false; // the caller waits until it has ended
};
// The samples of a .wav image (a RIFF "WAVE" with "fmt " and "data" chunks, every size checked
// against the bytes there are); false for anything else.
QXGUI_API bool QxDecodeWave(const BYTE* bytes, size_t size, QxSoundClip* clip);
// The audio output under sounds of memory and resources: answers false when there is no device.
// The default plays through the desktop's audio output; tests put a sink of their own. An empty
// function brings the default back; answers the previous one.
using QxAudioOutput = std::function<bool(const QxSoundClip&)>;
QXGUI_API QxAudioOutput QxSetAudioOutput(QxAudioOutput output);
