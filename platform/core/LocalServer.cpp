/*
 * Runs a COM object in a program of its own and lets a client call it over a socket pair. On the
 * client side the registered program is looked up, a factory starts it, and a proxy turns calls
 * into frames and waits for the answer with the same call id. In the server, CoRegisterClassObject
 * starts a reader thread that hands calls to the thread owning the channel window and writes the
 * answers back. Post frames go from server to client without an answer and find their window by
 * token. Shutting the socket down ends the service.
 */
#include "platform/core/LocalServer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "platform/core/Messages.h"
#include "platform/core/Process.h"
#include "platform/core/Registry.h"
#include "platform/core/TypeInfo.h"

// ---- the channel's frames -----------------------------------------------------------------------

namespace qxchannel {

namespace {

// Builds the bytes of a frame. Reader has to take the fields in the same order and widths, since
// nothing in the stream names them.
class Writer {
public:
    void U8(uint8_t v) { m_bytes.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) { Bytes(&v, 2); }
    void U32(uint32_t v) { Bytes(&v, 4); }
    void U64(uint64_t v) { Bytes(&v, 8); }
    void Guid(const GUID& g)
    {
        U32(g.Data1);
        U16(g.Data2);
        U16(g.Data3);
        for (uint8_t b : g.Data4)
            U8(b);
    }
    // A 32-bit length and the raw bytes, without a terminator: "ab" becomes 02 00 00 00 61 62, and
    // embedded zeros survive.
    void Text(const std::string& s)
    {
        U32(static_cast<uint32_t>(s.size()));
        m_bytes.append(s);
    }
    // The type decides what follows it: length and bytes for VT_BSTR, nothing for VT_EMPTY, eight
    // bytes for the rest. A VT_I4 thus takes 10 bytes. A type added here needs a case in
    // Reader::Value, ToWire and FromWire as well.
    void Value(const WireValue& v)
    {
        U16(v.vt);
        if (v.vt == VT_BSTR) return Text(v.text);
        if (v.vt == VT_R8) {
            uint64_t bits = 0;
            std::memcpy(&bits, &v.real, 8);
            return U64(bits);
        }
        if (v.vt != VT_EMPTY) U64(static_cast<uint64_t>(v.integer));
    }
    std::string Take() { return std::move(m_bytes); }

private:
    // The layout is little-endian, as every machine this runs on is.
    void Bytes(const void* p, size_t n) { m_bytes.append(static_cast<const char*>(p), n); }
    std::string m_bytes;
};

// Walks over memory it does not own, so the buffer must outlive it. The length left is checked
// before each copy, and a frame that is too short ends in false instead of a read past its end.
class Reader {
public:
    Reader(const void* p, size_t n) : m_p(static_cast<const uint8_t*>(p)), m_left(n) {}
    bool U8(uint8_t& v) { return Bytes(&v, 1); }
    bool U16(uint16_t& v) { return Bytes(&v, 2); }
    bool U32(uint32_t& v) { return Bytes(&v, 4); }
    bool U64(uint64_t& v) { return Bytes(&v, 8); }
    bool Text(std::string& s)
    {
        uint32_t n = 0;
        // The claimed length is compared with the bytes present before assign, so a huge number
        // cannot trigger a huge allocation.
        if (!U32(n) || n > m_left) return false;
        s.assign(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
        m_left -= n;
        return true;
    }
    bool Value(WireValue& v)
    {
        if (!U16(v.vt)) return false;
        switch (v.vt) {
        case VT_EMPTY: return true;
        case VT_BSTR: return Text(v.text);
        case VT_R8: {
            uint64_t bits = 0;
            if (!U64(bits)) return false;
            std::memcpy(&v.real, &bits, 8);
            return true;
        }
        case VT_I2:
        case VT_I4:
        case VT_UI4:
        case VT_BOOL:
        case VT_BYREF | VT_I4: {
            uint64_t bits = 0;
            if (!U64(bits)) return false;
            v.integer = static_cast<int64_t>(bits);
            return true;
        }
        // Without knowing the type there is no telling how long its payload is, so the rest of the
        // frame cannot be read either.
        default: return false;
        }
    }
    size_t Left() const { return m_left; }

private:
    bool Bytes(void* out, size_t n)
    {
        if (n > m_left) return false;
        std::memcpy(out, m_p, n);
        m_p += n;
        m_left -= n;
        return true;
    }
    const uint8_t* m_p;
    size_t m_left;
};

// Every value takes at least its two type bytes: a count beyond that cannot be genuine.
constexpr size_t kMinValueBytes = 2;

} // namespace

// The body is the kind, the call id and the fields of that kind; the prefix counts the body alone.
// A Create frame has 1 + 4 + 16 = 21 body bytes, so the prefix says 21 and 25 bytes are sent.
std::string EncodeFrame(const Frame& f)
{
    Writer w;
    w.U8(static_cast<uint8_t>(f.kind));
    w.U32(f.callId);
    switch (f.kind) {
    case FrameKind::Create:
    case FrameKind::Query: w.Guid(f.guid); break;
    case FrameKind::Invoke:
        w.U32(static_cast<uint32_t>(f.dispid));
        w.U16(f.flags);
        w.U8(f.propertyPut ? 1 : 0);
        break;
    case FrameKind::Answer:
        w.U32(static_cast<uint32_t>(f.hr));
        w.U32(f.argError);
        w.Guid(f.guid);
        break;
    case FrameKind::Post:
        w.U32(static_cast<uint32_t>(f.token));
        w.U32(f.message);
        w.U64(f.wParam);
        w.U64(static_cast<uint64_t>(f.lParam));
        break;
    }
    // Only these two kinds carry values; values set on a frame of another kind are not sent.
    if (f.kind == FrameKind::Invoke || f.kind == FrameKind::Answer) {
        w.U32(static_cast<uint32_t>(f.values.size()));
        for (const WireValue& v : f.values)
            w.Value(v);
    }
    const std::string body = w.Take();
    Writer prefix;
    prefix.U32(static_cast<uint32_t>(body.size()));
    return prefix.Take() + body;
}

// Mirrors EncodeFrame without the length prefix. On false, out may be partly filled and must not
// be used. The range test on the kind relies on Create being the lowest and Post the highest
// FrameKind.
bool DecodeFrame(const void* body, size_t size, Frame& out)
{
    Reader r(body, size);
    // The read loops use one Frame again and again, so nothing of the previous one may remain.
    out = Frame{};
    uint8_t kind = 0;
    if (!r.U8(kind) || kind < static_cast<uint8_t>(FrameKind::Create) ||
        kind > static_cast<uint8_t>(FrameKind::Post) || !r.U32(out.callId))
        return false;
    out.kind = static_cast<FrameKind>(kind);
    auto guid = [&] {
        bool ok = r.U32(out.guid.Data1) && r.U16(out.guid.Data2) && r.U16(out.guid.Data3);
        for (uint8_t& b : out.guid.Data4)
            ok = ok && r.U8(b);
        return ok;
    };
    uint32_t u = 0;
    uint64_t q = 0;
    switch (out.kind) {
    case FrameKind::Create:
    case FrameKind::Query:
        if (!guid()) return false;
        break;
    case FrameKind::Invoke: {
        uint8_t put = 0;
        if (!r.U32(u) || !r.U16(out.flags) || !r.U8(put) || put > 1) return false;
        out.dispid = static_cast<DISPID>(u);
        out.propertyPut = put == 1;
        break;
    }
    case FrameKind::Answer:
        if (!r.U32(u) || !r.U32(out.argError) || !guid()) return false;
        out.hr = static_cast<HRESULT>(u);
        break;
    case FrameKind::Post:
        if (!r.U32(u)) return false;
        out.token = static_cast<LONG>(u);
        if (!r.U32(out.message) || !r.U64(out.wParam) || !r.U64(q)) return false;
        out.lParam = static_cast<int64_t>(q);
        break;
    }
    if (out.kind == FrameKind::Invoke || out.kind == FrameKind::Answer) {
        uint32_t count = 0;
        // With 10 bytes left, at most 5 values can follow; a larger count is refused before resize
        // allocates anything for it.
        if (!r.U32(count) || count > r.Left() / kMinValueBytes) return false;
        out.values.resize(count);
        for (WireValue& v : out.values)
            if (!r.Value(v)) return false;
    }
    // Leftover bytes mean the two sides disagree about the layout, so the whole frame is refused.
    return r.Left() == 0;
}

namespace {

// A stream socket may deliver fewer bytes than asked for, hence the loop. A result of 0 is the
// other end closing, which counts as failure even between two frames.
bool ReadAll(int fd, void* p, size_t n)
{
    auto* at = static_cast<char*>(p);
    while (n) {
        const ssize_t got = ::recv(fd, at, n, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace

// Both read loops stop at the first false: after a bad frame there is no way to find where the
// next one begins.
bool ReadFrame(int fd, Frame& out)
{
    uint32_t length = 0;
    // The limit is applied before the body is allocated, so the prefix alone cannot claim more
    // than kMaxFrameBytes of memory.
    if (!ReadAll(fd, &length, sizeof length) || length == 0 || length > kMaxFrameBytes) return false;
    std::string body(length, '\0');
    return ReadAll(fd, body.data(), length) && DecodeFrame(body.data(), body.size(), out);
}

// Callers hold their side's write lock, because one frame may need several sends and frames from
// two threads would otherwise mix in the stream.
bool WriteFrame(int fd, const Frame& frame)
{
    const std::string bytes = EncodeFrame(frame);
    // The prefix is left out of the count, so this is the same limit that ReadFrame applies to the
    // length it receives.
    if (bytes.size() - sizeof(uint32_t) > kMaxFrameBytes) return false;
    const char* at = bytes.data();
    size_t left = bytes.size();
    while (left) {
        // MSG_NOSIGNAL turns writing to a closed channel into an error; otherwise SIGPIPE would by
        // default end the process.
        const ssize_t sent = ::send(fd, at, left, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        at += sent;
        left -= static_cast<size_t>(sent);
    }
    return true;
}

// False means the type has no form on the wire. out.vt already holds that type then, so the caller
// must not encode the value.
bool ToWire(const VARIANT& v, WireValue& out)
{
    out = WireValue{};
    out.vt = v.vt;
    switch (v.vt) {
    case VT_EMPTY: return true;
    case VT_I2: out.integer = v.iVal; return true;
    case VT_I4: out.integer = v.lVal; return true;
    case VT_UI4: out.integer = v.ulVal; return true;
    case VT_BOOL: out.integer = v.boolVal; return true;
    case VT_R8: out.real = v.dblVal; return true;
    case VT_BSTR:
        // The length comes from the BSTR itself, which keeps embedded zeros; a null BSTR travels
        // as a text of length 0.
        if (v.bstrVal) out.text.assign(v.bstrVal, SysStringLen(v.bstrVal));
        return true;
    // An address means nothing in the other process, so the number it points to is sent under the
    // by-reference type.
    case VT_BYREF | VT_I4:
        if (!v.plVal) return false;
        out.integer = *v.plVal;
        return true;
    default: return false;
    }
}

// out.vt stays VT_EMPTY until the payload is in place, so a failed conversion leaves nothing to
// clear. On success the caller owns the VARIANT and frees a string with VariantClear.
HRESULT FromWire(const WireValue& w, VARIANT& out)
{
    VariantInit(&out);
    switch (w.vt) {
    case VT_EMPTY: return S_OK;
    case VT_I2: out.iVal = static_cast<SHORT>(w.integer); break;
    case VT_I4:
    // A by-reference number arrives as a plain VT_I4; ServeInvoke then points the argument at
    // storage of its own.
    case VT_BYREF | VT_I4:
        out.vt = VT_I4;
        out.lVal = static_cast<LONG>(w.integer);
        return S_OK;
    case VT_UI4: out.ulVal = static_cast<ULONG>(w.integer); break;
    case VT_BOOL: out.boolVal = w.integer ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_R8: out.dblVal = w.real; break;
    case VT_BSTR:
        out.bstrVal = SysAllocStringLen(w.text.data(), static_cast<UINT>(w.text.size()));
        if (!out.bstrVal) return E_OUTOFMEMORY;
        break;
    default: return DISP_E_BADVARTYPE;
    }
    out.vt = w.vt;
    return S_OK;
}

} // namespace qxchannel

using namespace qxchannel;

namespace {

// Resolves links and ".." to the real location. The result is empty when realpath fails, for
// instance on a missing file, and errno then holds the reason.
std::string ResolvePath(const std::string& path)
{
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool ReadClassesDefault(const std::string& path, std::string& out)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char buf[PATH_MAX + 1] = {};
    // One byte is held back, so buf ends in a zero even when the value fills the rest.
    DWORD type = REG_NONE, size = sizeof buf - 1;
    const bool ok = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size) ==
                        ERROR_SUCCESS &&
                    (type == REG_SZ || type == REG_EXPAND_SZ);
    RegCloseKey(key);
    if (!ok) return false;
    // The stored size may count a terminator; strnlen stops before it. REG_EXPAND_SZ text is
    // handed on with its variables unexpanded.
    out.assign(buf, strnlen(buf, size));
    return true;
}

// ---- window tokens ------------------------------------------------------------------------------

std::mutex g_tokenLock;
// Call with g_tokenLock held. The map is never destroyed, because a reader thread may still look
// up a token while the process exits.
std::map<LONG, HWND>& TokenWindows()
{
    static auto* table = new std::map<LONG, HWND>();
    return *table;
}

HWND WindowOfToken(LONG token)
{
    std::lock_guard lock(g_tokenLock);
    auto it = TokenWindows().find(token);
    return it == TokenWindows().end() ? nullptr : it->second;
}

// ---- the client's proxy -------------------------------------------------------------------------

constexpr IID IID_QxLocalServerProxy = QX_GUID("{0E5B7C61-3A0F-4C7B-9F57-2D8E1C6A4B19}");
constexpr DWORD kCallStepMs = 1;

// The client's end of one channel, shared by the proxy and its reader thread.
struct ClientChannel {
    // Must be set before the proxy is constructed, since its reader thread starts reading at once.
    int fd = -1;
    HANDLE process = nullptr;
    DWORD pid = 0;
    std::mutex writeLock;
    std::mutex answerLock;
    // Answers wait here under their call id until the calling thread takes them, so calls from
    // several threads can be open together.
    std::map<uint32_t, Frame> answers;
    // Once set it stays set, and both waiting and later calls then fail with RPC_E_DISCONNECTED.
    std::atomic<bool> dead{false};
    std::atomic<uint32_t> nextCall{1};

    // The body of the reader thread. It is the only reader of the socket and sorts what arrives:
    // answers to the waiting calls, posts to windows. It ends when the channel closes or a frame
    // cannot be decoded.
    void ReadLoop()
    {
        Frame frame;
        while (ReadFrame(fd, frame)) {
            if (frame.kind == FrameKind::Answer) {
                std::lock_guard lock(answerLock);
                answers[frame.callId] = std::move(frame);
            } else if (frame.kind == FrameKind::Post) {
                // The window may have gone since the token was handed out.
                HWND hwnd = WindowOfToken(frame.token);
                // Posting instead of sending keeps the reader free to collect answers even while
                // the window's thread is itself waiting in Call. A post for an unknown token or a
                // destroyed window is dropped.
                if (hwnd && IsWindow(hwnd))
                    PostMessage(hwnd, frame.message, static_cast<WPARAM>(frame.wParam),
                                static_cast<LPARAM>(frame.lParam));
            }
        }
        dead = true;
    }

    // Sends the frame and waits for its answer, serving messages sent to this thread meanwhile.
    HRESULT Call(Frame& frame, Frame& answer)
    {
        if (dead) return RPC_E_DISCONNECTED;
        // The atomic increment gives calls from different threads different ids, which is all that
        // pairs an answer with its call.
        frame.callId = nextCall++;
        {
            std::lock_guard lock(writeLock);
            // A failed write may have left part of a frame in the stream, so the channel is given
            // up for all callers.
            if (!WriteFrame(fd, frame)) return dead = true, RPC_E_DISCONNECTED;
        }
        const uint32_t id = frame.callId;
        bool answered = false;
        WaitServingSentMessages(
            [&] {
                // An answer that is already stored wins over dead. dead is read under the same
                // lock, so the reader cannot store an answer between the look-up and that test.
                std::lock_guard lock(answerLock);
                auto it = answers.find(id);
                if (it != answers.end()) {
                    answer = std::move(it->second);
                    answers.erase(it);
                    answered = true;
                }
                return answered || dead.load();
            },
            kCallStepMs, INFINITE);
        // S_OK only says that an answer came back; what the server made of the call is in
        // answer.hr.
        return answered ? S_OK : RPC_E_DISCONNECTED;
    }
};

// Stands in the client for the one object of the server program. The same IDispatch pointer is
// returned for every interface the server confirms, so methods are reached through Invoke alone.
// The count starts at 0, so the creator must call AddRef first, and the private destructor leaves
// deletion to Release.
class CLocalServerProxy final : public IDispatch {
public:
    explicit CLocalServerProxy(std::shared_ptr<ClientChannel> channel)
        : m_channel(std::move(channel)), m_reader([c = m_channel] { c->ReadLoop(); })
    {}

    // The object's own interface, whose type description answers GetIDsOfNames.
    void AddInterface(const IID& iid)
    {
        // ObjectInterface sends an empty GUID when the object has no type description; there is
        // nothing to remember then.
        if (iid == GUID{}) return;
        std::lock_guard lock(m_interfaceLock);
        m_interfaces.push_back(iid);
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_QxLocalServerProxy || Knows(iid))
            return *out = static_cast<IDispatch*>(this), AddRef(), S_OK;
        // An interface not yet known costs a round trip. A yes is remembered and answered locally
        // from then on, while a no is asked again each time. m_interfaceLock is not held during
        // the call, so a slow server does not block other threads' look-ups.
        Frame query;
        query.kind = FrameKind::Query;
        query.guid = iid;
        Frame answer;
        if (HRESULT hr = m_channel->Call(query, answer); FAILED(hr)) return hr;
        if (FAILED(answer.hr)) return answer.hr;
        {
            std::lock_guard lock(m_interfaceLock);
            m_interfaces.push_back(iid);
        }
        return *out = static_cast<IDispatch*>(this), AddRef(), S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is copied first, because m_refs is gone after delete this.
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        ITypeInfo* info = nullptr;
        *count = SUCCEEDED(GetTypeInfo(0, 0, &info)) ? 1 : 0;
        if (info) info->Release();
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index != 0) return TYPE_E_ELEMENTNOTFOUND;
        // No frame is sent: the description is looked up in the client's own process. The first
        // interface with one wins, and StartLocalServer puts the object's own interface in front
        // of those added by queries.
        std::lock_guard lock(m_interfaceLock);
        for (const IID& iid : m_interfaces)
            if (SUCCEEDED(QxGetTypeInfoOfGuid(iid, out))) return S_OK;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids) return E_POINTER;
        ITypeInfo* info = nullptr;
        // Without a type description no name can be resolved, so each id is set to DISPID_UNKNOWN
        // and the server is not asked.
        if (FAILED(GetTypeInfo(0, 0, &info))) {
            for (UINT i = 0; i < count; ++i)
                ids[i] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        const HRESULT hr = info->GetIDsOfNames(names, count, ids);
        info->Release();
        return hr;
    }
    // The interface id, the locale and EXCEPINFO are not passed on, as the frames have no field
    // for them; a caller has to go by the HRESULT.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT* argError) override
    {
        return ComBoundary([&] { return Call(id, flags, params, result, argError); });
    }

    DWORD ProcessId() const { return m_channel->pid; }

private:
    ~CLocalServerProxy()
    {
        // The server takes the channel's end as its client's last release.
        ::shutdown(m_channel->fd, SHUT_RDWR);
        // The shutdown above wakes the reader from recv, and join waits until it has left. Closing
        // the descriptor before that could let its number be reused while the reader still reads
        // from it.
        if (m_reader.joinable()) m_reader.join();
        ::close(m_channel->fd);
        CloseProcessHandle(m_channel->process);
    }

    bool Knows(REFIID iid)
    {
        std::lock_guard lock(m_interfaceLock);
        for (const IID& known : m_interfaces)
            if (known == iid) return true;
        return false;
    }

    HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argError)
    {
        static DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (!params) params = &none;
        if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
        // The frame has one flag for named arguments, so only the single DISPID_PROPERTYPUT of a
        // property assignment can be passed; other named arguments are refused before anything is
        // sent.
        if (params->cNamedArgs > 1 ||
            (params->cNamedArgs == 1 &&
             (!params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
            return DISP_E_NONAMEDARGS;
        Frame call;
        call.kind = FrameKind::Invoke;
        call.dispid = id;
        call.flags = flags;
        call.propertyPut = params->cNamedArgs == 1;
        call.values.resize(params->cArgs);
        // The values keep the order of rgvarg, so an argument index reported by the server fits
        // the caller's array unchanged.
        for (UINT i = 0; i < params->cArgs; ++i)
            if (!ToWire(params->rgvarg[i], call.values[i])) {
                if (argError) *argError = i;
                return DISP_E_TYPEMISMATCH;
            }
        Frame answer;
        if (HRESULT hr = m_channel->Call(call, answer); FAILED(hr)) return hr;
        if (argError && answer.hr == DISP_E_TYPEMISMATCH) *argError = answer.argError;
        // Arguments passed by reference come back with the server's values.
        for (UINT i = 0; i < params->cArgs && i + 1 < answer.values.size(); ++i)
            if (params->rgvarg[i].vt == (VT_BYREF | VT_I4) && answer.values[i + 1].vt == (VT_BYREF | VT_I4))
                *params->rgvarg[i].plVal = static_cast<LONG>(answer.values[i + 1].integer);
        // values[0] is the result and values[i + 1] belongs to rgvarg[i]. result must be an
        // initialised VARIANT, because VariantClear frees whatever it holds.
        if (result && !answer.values.empty()) {
            VariantClear(result);
            if (HRESULT hr = FromWire(answer.values[0], *result); FAILED(hr)) return hr;
        }
        return answer.hr;
    }

    // Declared before m_reader, because members are built in this order and the thread's lambda
    // copies m_channel.
    std::shared_ptr<ClientChannel> m_channel;
    std::thread m_reader;
    std::mutex m_interfaceLock;
    std::vector<IID> m_interfaces;
    std::atomic<ULONG> m_refs{0};
};

// Starts the program for one object and asks it for the object.
HRESULT StartLocalServer(const std::string& program, REFCLSID clsid, REFIID iid, void** out)
{
    int fds[2];
    // SOCK_CLOEXEC keeps both ends out of other programs started meanwhile; a stray copy would
    // hold the stream open and hide that the other side has gone. The server gets its end through
    // inheritedFd.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return E_OUTOFMEMORY;
    auto channel = std::make_shared<ClientChannel>();
    channel->fd = fds[0];
    ProcessStartOptions options;
    options.keepHandle = true;
    options.inheritedFd = fds[1];
    CString fdText;
    fdText.Format("%d", kInheritedChildFd);
    options.environment.emplace_back(kLocalServerChannelVariable, fdText);
    const ProcessResult started = StartProcess({CString(program), CString(kAutomationSwitch)}, options);
    ::close(fds[1]);
    // The parent's copy of the child's end is closed by now in either case. Were it still open,
    // the exit of the server would never reach the reader as the end of the stream.
    if (!started.started) {
        ::close(fds[0]);
        return HRESULT_FROM_WIN32(started.win32Error ? started.win32Error : ERROR_FILE_NOT_FOUND);
    }
    channel->process = started.hProcess;
    channel->pid = static_cast<DWORD>(started.pid);

    // The proxy owns the channel from here: releasing it ends the server.
    auto* proxy = new CLocalServerProxy(channel);
    // This reference belongs to the function. QueryInterface adds the caller's own, so the final
    // Release leaves the proxy alive on success and on failure destroys it, which also closes the
    // channel.
    proxy->AddRef();
    Frame create;
    create.kind = FrameKind::Create;
    create.guid = clsid;
    Frame answer;
    // If the program exits without answering, its end of the socket closes, the reader sets dead
    // and this returns RPC_E_DISCONNECTED instead of waiting on.
    HRESULT hr = channel->Call(create, answer);
    if (SUCCEEDED(hr)) hr = answer.hr;
    if (SUCCEEDED(hr)) {
        proxy->AddInterface(answer.guid);
        hr = proxy->QueryInterface(iid, out);
    }
    proxy->Release();
    return hr;
}

} // namespace

// ---- the client's factory and the registration it reads -----------------------------------------

namespace {

// Starts a new program for each object; nothing runs until CreateInstance is called, which is why
// LockServer has nothing to hold.
class CLocalServerFactory final : public CComObjectBase<IClassFactory> {
public:
    CLocalServerFactory(std::string program, REFCLSID clsid) : m_program(std::move(program)), m_clsid(clsid)
    {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return ComBoundary([&] { return StartLocalServer(m_program, m_clsid, iid, out); });
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    std::string m_program;
    CLSID m_clsid;
};

} // namespace

CString GetLocalServerFolder()
{
    // Worked out once from where the library with this function lies: "/opt/x/lib/libq.so" gives
    // "/opt/x/lib/../bin", resolved to "/opt/x/bin". When the folder does not exist the text is
    // empty, and QxGetLocalServerClassObject then starts nothing.
    static const std::string folder = [] {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&GetLocalServerFolder), &info) || !info.dli_fname)
            return std::string();
        const std::string lib = ResolvePath(info.dli_fname);
        const size_t slash = lib.rfind('/');
        if (slash == std::string::npos) return std::string();
        return ResolvePath(lib.substr(0, slash) + "/../bin");
    }();
    return CString(folder);
}

HRESULT QxGetLocalServerClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    std::string registered;
    if (!ReadClassesDefault("CLSID\\" + GuidToString(clsid).str() + "\\LocalServer32", registered) ||
        registered.empty())
        return REGDB_E_CLASSNOTREG;
    // One pair of quotes around the path is removed; the size test keeps a lone quote from
    // counting as both. What remains is taken as a single path, so arguments after the program
    // name are not supported.
    if (registered.size() >= 2 && registered.front() == '"' && registered.back() == '"')
        registered = registered.substr(1, registered.size() - 2);
    const std::string folder = GetLocalServerFolder().str();
    // A relative path would depend on the current folder, so only an absolute one is accepted.
    if (folder.empty() || registered.empty() || registered[0] != '/') return E_ACCESSDENIED;
    // Links and ".." are resolved before the folder test, so "/opt/x/bin/../y/a" is judged as
    // "/opt/x/y/a". The test includes the slash after the folder, which keeps "/opt/x/bin2/a" from
    // passing as "/opt/x/bin".
    const std::string program = ResolvePath(registered);
    // errno is still the one from realpath; no call that could change it may be put in between.
    if (program.empty())
        return (errno == ENOENT || errno == ENOTDIR) ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                                                     : E_ACCESSDENIED;
    // Only a program installed in bin/ is started, whatever the store names.
    if (program.compare(0, folder.size() + 1, folder + "/") != 0) return E_ACCESSDENIED;
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0)
        return E_ACCESSDENIED;
    auto* factory = new CLocalServerFactory(program, clsid);
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

// Gives a window a number that can cross to the server process. The same handle gets the same
// token again, entries are not removed, and 0 stands for no window.
LONG QxWindowToken(HWND hwnd)
{
    if (!hwnd || !IsWindow(hwnd)) return 0;
    std::lock_guard lock(g_tokenLock);
    std::map<LONG, HWND>& table = TokenWindows();
    for (const auto& [token, window] : table)
        if (window == hwnd) return token;
    // The map is ordered, so its last key is the highest token: after 1, 2 and 3 comes 4.
    const LONG token = table.empty() ? 1 : table.rbegin()->first + 1;
    table[token] = hwnd;
    return token;
}

HRESULT QxGetLocalServerProcessId(IUnknown* object, DWORD* pid)
{
    if (!object || !pid) return E_POINTER;
    *pid = 0;
    void* proxy = nullptr;
    // This private interface id is how a proxy is told from other objects; it is answered locally,
    // without a call to the server.
    if (FAILED(object->QueryInterface(IID_QxLocalServerProxy, &proxy)) || !proxy) return E_NOINTERFACE;
    // The cast goes back through IDispatch because that is the pointer QueryInterface stored in
    // the void pointer; a direct cast to the class would depend on its layout.
    auto* self = static_cast<CLocalServerProxy*>(static_cast<IDispatch*>(proxy));
    *pid = self->ProcessId();
    self->Release();
    return S_OK;
}

// ---- the server's side --------------------------------------------------------------------------

namespace {

constexpr UINT kServeCallMessage = WM_USER + 1; // wParam: the answer, lParam: the call
constexpr UINT kClientGoneMessage = WM_USER + 2;
constexpr const char* kChannelWindowClass = "QxLocalServerChannel";

// lock covers the registration data and the handler, and writeLock keeps answers and posts from
// mixing in the socket. object is used only on the thread that owns the channel window.
struct ServerState {
    std::mutex lock;
    std::mutex writeLock;
    bool channelTaken = false;
    int fd = -1;
    bool serving = false;
    HWND window = nullptr;
    CLSID servedClass{};
    IClassFactory* factory = nullptr;
    IDispatch* object = nullptr;
    std::function<void()> goneHandler;
    std::map<DWORD, CLSID> cookies;
    DWORD nextCookie = 1;
};

ServerState& Server()
{
    static auto* state = new ServerState();
    return *state;
}

// The descriptor the client handed over, taken from the environment once, so that programs this
// one starts do not see it.
int ChannelFd()
{
    ServerState& s = Server();
    std::lock_guard lock(s.lock);
    if (!s.channelTaken) {
        // Set even when no usable descriptor is found, so the environment is looked at once and fd
        // then stays -1.
        s.channelTaken = true;
        if (const char* text = getenv(kLocalServerChannelVariable)) {
            char* end = nullptr;
            const long fd = std::strtol(text, &end, 10);
            struct stat st {};
            // The whole text must be a number: "7x" fails because end stops at the x. Descriptors
            // 0 to 2 are refused, and the number must belong to an open socket.
            if (end != text && *end == '\0' && fd > STDERR_FILENO && fd < INT_MAX &&
                ::fstat(static_cast<int>(fd), &st) == 0 && S_ISSOCK(st.st_mode)) {
                s.fd = static_cast<int>(fd);
                ::fcntl(s.fd, F_SETFD, FD_CLOEXEC);
            }
            unsetenv(kLocalServerChannelVariable);
        }
    }
    return s.fd;
}

// The GUID of the object's first type description, or an empty one when it has none. It goes back
// with the Create answer so that the client can resolve names by itself.
IID ObjectInterface(IDispatch* object)
{
    IID iid{};
    ITypeInfo* info = nullptr;
    if (SUCCEEDED(object->GetTypeInfo(0, 0, &info)) && info) {
        TYPEATTR* attr = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&attr)) && attr) {
            iid = attr->guid;
            info->ReleaseTypeAttr(attr);
        }
        info->Release();
    }
    return iid;
}

void ServeCreate(ServerState& s, const Frame& call, Frame& answer)
{
    if (call.guid != s.servedClass) return void(answer.hr = CLASS_E_CLASSNOTAVAILABLE);
    // One object per process: the program was started for it.
    if (s.object) return void(answer.hr = E_UNEXPECTED);
    void* object = nullptr;
    // IDispatch is asked for because later calls arrive as Invoke. The reference is kept in
    // s.object until ClientGone releases it.
    answer.hr = s.factory->CreateInstance(nullptr, IID_IDispatch, &object);
    if (FAILED(answer.hr)) return;
    s.object = static_cast<IDispatch*>(object);
    answer.guid = ObjectInterface(s.object);
}

void ServeQuery(ServerState& s, const Frame& call, Frame& answer)
{
    if (!s.object) return void(answer.hr = E_UNEXPECTED);
    void* p = nullptr;
    answer.hr = s.object->QueryInterface(call.guid, &p);
    // The client only needs to know whether the interface exists, so the pointer is released at
    // once.
    if (SUCCEEDED(answer.hr) && p) static_cast<IUnknown*>(p)->Release();
}

// Rebuilds the argument array from the frame, calls the object and packs the result and the
// by-reference numbers into the answer.
void ServeInvoke(ServerState& s, const Frame& call, Frame& answer)
{
    if (!s.object) return void(answer.hr = E_UNEXPECTED);
    const size_t count = call.values.size();
    std::vector<VARIANT> args(count);
    // Sized once and never resized, because the arguments hold addresses of its elements.
    std::vector<LONG> byRef(count, 0);
    for (size_t i = 0; i < count; ++i) {
        answer.hr = FromWire(call.values[i], args[i]);
        if (call.values[i].vt == (VT_BYREF | VT_I4)) {
            byRef[i] = args[i].lVal;
            args[i].vt = VT_BYREF | VT_I4;
            args[i].plVal = &byRef[i];
        }
        if (FAILED(answer.hr)) {
            // FromWire leaves a failed argument empty, so only those before it can own a string
            // that has to be freed.
            for (size_t j = 0; j < i; ++j)
                VariantClear(&args[j]);
            return;
        }
    }
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{args.data(), call.propertyPut ? &put : nullptr, static_cast<UINT>(count),
                      call.propertyPut ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    UINT argError = 0;
    answer.hr = s.object->Invoke(call.dispid, IID_NULL, 0, call.flags, &params, &result, nullptr, &argError);
    answer.argError = argError;
    // Two arguments give three values: the result in slot 0 and argument i in slot i + 1. Only
    // by-reference arguments are filled in; the proxy skips the others.
    answer.values.resize(count + 1);
    if (!ToWire(result, answer.values[0])) {
        // A result type without a wire form is replaced so that the frame can still be decoded; a
        // successful call then reports DISP_E_BADVARTYPE.
        answer.values[0] = WireValue{};
        if (SUCCEEDED(answer.hr)) answer.hr = DISP_E_BADVARTYPE;
    }
    VariantClear(&result);
    for (size_t i = 0; i < count; ++i) {
        // These arguments point into byRef and own nothing. The rest were made by FromWire and are
        // cleared here.
        if (args[i].vt == (VT_BYREF | VT_I4)) {
            answer.values[i + 1].vt = VT_BYREF | VT_I4;
            answer.values[i + 1].integer = byRef[i];
        } else {
            VariantClear(&args[i]);
        }
    }
}

// Runs on the window's thread after the reader has left its loop, so no thread is still receiving
// on the descriptor when it is closed.
void ClientGone(ServerState& s)
{
    IDispatch* object = nullptr;
    std::function<void()> handler;
    {
        std::lock_guard lock(s.lock);
        // The fields are taken out under the lock but used after it is dropped: Release and the
        // handler run foreign code that may call back into functions taking the same non-recursive
        // mutex.
        object = std::exchange(s.object, nullptr);
        handler = s.goneHandler;
        s.serving = false;
    }
    if (object) object->Release();
    {
        std::lock_guard lock(s.writeLock);
        if (s.fd >= 0) ::close(s.fd);
        // Later calls of QxPostToClientWindow see -1 and return FALSE instead of writing to a
        // descriptor number that may have been reused.
        s.fd = -1;
    }
    // Without a handler, the message loop of this thread is told to quit.
    if (handler)
        handler();
    else
        PostQuitMessage(0);
}

// Runs on the thread that created the window, so the object is created, called and released on one
// thread although the frames are read on another.
LRESULT CALLBACK ChannelWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ServerState& s = Server();
    if (message == kClientGoneMessage) {
        ClientGone(s);
        return 0;
    }
    if (message != kServeCallMessage) return DefWindowProc(hwnd, message, wParam, lParam);
    // Both frames live on the reader's stack. They stay valid because SendMessage does not return
    // to the reader before this procedure has finished.
    auto& answer = *reinterpret_cast<Frame*>(wParam);
    const auto& call = *reinterpret_cast<const Frame*>(lParam);
    answer.hr = ComBoundary([&] {
        if (call.kind == FrameKind::Create) ServeCreate(s, call, answer);
        if (call.kind == FrameKind::Query) ServeQuery(s, call, answer);
        if (call.kind == FrameKind::Invoke) ServeInvoke(s, call, answer);
        return answer.hr;
    });
    return 1;
}

// The reader hands every call to the user-interface thread and sends its answer back.
void ServeChannel(int fd, HWND window)
{
    ServerState& s = Server();
    Frame call;
    // Calls are served one at a time: the next frame is not read until the answer to the last one
    // has been written.
    while (ReadFrame(fd, call)) {
        if (call.kind != FrameKind::Create && call.kind != FrameKind::Query && call.kind != FrameKind::Invoke)
            continue;
        Frame answer;
        // This stays the answer when the message does not reach the window procedure, for example
        // because the window has been destroyed.
        answer.hr = RPC_E_DISCONNECTED;
        SendMessage(window, kServeCallMessage, reinterpret_cast<WPARAM>(&answer),
                    reinterpret_cast<LPARAM>(&call));
        answer.kind = FrameKind::Answer;
        answer.callId = call.callId;
        // Taken only after the object's method has returned, so the method itself can call
        // QxPostToClientWindow, which needs the same lock.
        std::lock_guard lock(s.writeLock);
        if (!WriteFrame(fd, answer)) break;
    }
    SendMessage(window, kClientGoneMessage, 0, 0);
}

// Call on the thread that runs the message loop: the window belongs to the calling thread, and the
// reader's calls are delivered there.
HRESULT StartServing(ServerState& s, REFCLSID clsid, IClassFactory* factory, int fd)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = ChannelWindowProc;
    wc.lpszClassName = kChannelWindowClass;
    RegisterClass(&wc);
    HWND window =
        CreateWindowEx(0, kChannelWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window) return E_FAIL;
    {
        std::lock_guard lock(s.lock);
        // The caller releases its reference when registration ends, so the served factory needs
        // one of its own.
        factory->AddRef();
        s.factory = factory;
        s.servedClass = clsid;
        s.window = window;
        s.serving = true;
    }
    // Started last, because the first Create frame may arrive at once and ServeCreate reads
    // servedClass and factory. The thread is detached and ends with the channel.
    std::thread(ServeChannel, fd, window).detach();
    return S_OK;
}

} // namespace

extern "C" {

// Registers the factory inside this process in any case, and also serves it to the client when the
// local-server context is asked for and a channel was handed over. The cookie stays 0 on failure.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* unknown, DWORD clsctx, DWORD, LPDWORD cookie)
{
    if (!unknown || !cookie) return E_INVALIDARG;
    *cookie = 0;
    IClassFactory* factory = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory))) || !factory)
        return E_NOINTERFACE;
    HRESULT hr = RegisterInprocFactory(clsid, factory);
    ServerState& s = Server();
    const int fd = (clsctx & CLSCTX_LOCAL_SERVER) ? ChannelFd() : -1;
    bool serve = false;
    {
        std::lock_guard lock(s.lock);
        // factory is kept after the client has gone, so a later registration does not start
        // serving again. Further classes are registered in this process only.
        serve = fd >= 0 && !s.serving && !s.factory;
    }
    if (SUCCEEDED(hr) && serve) hr = StartServing(s, clsid, factory, fd);
    if (SUCCEEDED(hr)) {
        std::lock_guard lock(s.lock);
        *cookie = s.nextCookie++;
        s.cookies[*cookie] = clsid;
    }
    factory->Release();
    return hr;
}

// A cookie works once; a second call finds no entry and returns E_INVALIDARG. A channel that is
// already being served goes on with its factory.
HRESULT CoRevokeClassObject(DWORD cookie)
{
    ServerState& s = Server();
    CLSID clsid{};
    {
        std::lock_guard lock(s.lock);
        auto it = s.cookies.find(cookie);
        if (it == s.cookies.end()) return E_INVALIDARG;
        clsid = it->second;
        s.cookies.erase(it);
    }
    RevokeInprocFactory(clsid);
    return S_OK;
}

} // extern "C"

// The first call also takes the descriptor out of the environment. After the client has gone the
// answer is false.
bool QxHasLocalServerChannel()
{
    return ChannelFd() >= 0;
}

BOOL QxPostToClientWindow(LONG token, UINT message, WPARAM wParam, LPARAM lParam)
{
    ServerState& s = Server();
    Frame post;
    post.kind = FrameKind::Post;
    post.token = token;
    post.message = message;
    post.wParam = wParam;
    post.lParam = lParam;
    std::lock_guard lock(s.writeLock);
    // TRUE means the frame was written, not that the window got the message: the client drops
    // posts for windows that no longer exist.
    return s.fd >= 0 && WriteFrame(s.fd, post);
}

// The handler replaces the quit message and runs on the channel window's thread. Setting an empty
// function restores the default.
void QxSetClientGoneHandler(std::function<void()> handler)
{
    ServerState& s = Server();
    std::lock_guard lock(s.lock);
    s.goneHandler = std::move(handler);
}
