// The one out-of-process server: an automation object that lives in a program of its own.
//
// A class registered under HKEY_CLASSES_ROOT\CLSID\{clsid}\LocalServer32 (a program inside the
// install's bin/ folder, nothing else) is created by starting that program with /Automation and
// one end of a socket pair, whose descriptor the program finds named by $QX_COM_CHANNEL. Every
// object gets a process of its own. The program registers its class factory with
// CoRegisterClassObject; the client gets an IDispatch proxy that answers GetIDsOfNames from the
// interface's type description and carries Invoke by dispatch id for the simple argument types.
//
// Window handles never cross processes: a client hands the server a window token (QxWindowToken),
// the server posts to the token, and the post travels back over the channel to be posted to the
// client's own window, if it still exists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Dispatch.h"
#include "platform/core/String.h"

#define RPC_E_DISCONNECTED MakeHresult(0x80010108u)

#define REGCLS_SINGLEUSE 0u
#define REGCLS_MULTIPLEUSE 1u

inline constexpr const char* kLocalServerChannelVariable = "QX_COM_CHANNEL";
inline constexpr const char* kAutomationSwitch = "/Automation";

// ---- the client's side ------------------------------------------------------------------------

// The folder local servers must lie in: <folder of libqxcore.so>/../bin, resolved.
CString GetLocalServerFolder();

// The class factory of a class registered under LocalServer32: each CreateInstance starts the
// program. REGDB_E_CLASSNOTREG without the key, E_ACCESSDENIED for a program outside the folder.
HRESULT QxGetLocalServerClassObject(REFCLSID clsid, REFIID iid, LPVOID* out);

// The token that stands for a window of this process in another one; the same window always
// gets the same token. 0 for a stale handle.
LONG QxWindowToken(HWND hwnd);

// The process that serves a proxy; E_NOINTERFACE for an object that is not a local server's.
HRESULT QxGetLocalServerProcessId(IUnknown* object, DWORD* pid);

// ---- the server's side ------------------------------------------------------------------------

extern "C" {
// Called on the server program's user-interface thread. When the program was started with a
// channel, the factory makes the channel's object and every call is served on this thread; the
// factory is also entered in the in-process table.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD clsctx, DWORD flags, LPDWORD cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
}

// Whether this process was started by a client with a channel.
bool QxHasLocalServerChannel();

// Posts to the client's window behind the token; FALSE when there is no client.
BOOL QxPostToClientWindow(LONG token, UINT message, WPARAM wParam, LPARAM lParam);

// Runs on the user-interface thread once the client has gone (its last Release or its end), after
// the channel's object was released. Without a handler the thread gets WM_QUIT.
void QxSetClientGoneHandler(std::function<void()> handler);

// ---- the channel's frames -----------------------------------------------------------------------
// Each frame is a 32-bit little-endian length followed by that many bytes: the kind, the call's
// number, then the kind's fields. A length of 0 or above kMaxFrameBytes ends the channel.
namespace qxchannel {

inline constexpr uint32_t kMaxFrameBytes = 1u << 20;

enum class FrameKind : uint8_t {
    Create = 1, // guid: the class; answered with the object's interface in guid
    Query,      // guid: an interface the object may answer
    Invoke,     // dispid, flags, propertyPut, values: the arguments in DISPPARAMS order
    Answer,     // hr, argError, values: the result, then each argument's value back (by reference)
    Post,       // token, message, wParam, lParam
};

struct WireValue {
    VARTYPE vt = VT_EMPTY;
    int64_t integer = 0; // VT_I2, VT_I4, VT_UI4, VT_BOOL, VT_BYREF | VT_I4
    double real = 0;     // VT_R8
    std::string text;    // VT_BSTR
};

struct Frame {
    FrameKind kind = FrameKind::Answer;
    uint32_t callId = 0;
    GUID guid{};
    HRESULT hr = S_OK;
    DISPID dispid = 0;
    WORD flags = 0;
    bool propertyPut = false;
    UINT argError = 0;
    std::vector<WireValue> values;
    LONG token = 0;
    UINT message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// The frame with its length prefix.
std::string EncodeFrame(const Frame& frame);
// One frame's bytes after the prefix; false for anything malformed or truncated.
bool DecodeFrame(const void* body, size_t size, Frame& out);
// Reads one whole frame; false at the end of the channel, on an error or a malformed frame.
bool ReadFrame(int fd, Frame& out);
bool WriteFrame(int fd, const Frame& frame);

// The value as the channel carries it; false for a type it does not carry.
bool ToWire(const VARIANT& value, WireValue& out);
// A by-value VARIANT (VT_BYREF | VT_I4 arrives as the number it points to); the caller clears it.
HRESULT FromWire(const WireValue& value, VARIANT& out);

} // namespace qxchannel
