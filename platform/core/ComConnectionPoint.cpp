#include "platform/core/ComConnectionPoint.h"

#include "platform/core/ComModule.h"

namespace {

// A snapshot of the connections at the time it was made.
class CConnectionEnum : public CComObjectBase<IEnumConnections> {
public:
    explicit CConnectionEnum(std::vector<CONNECTDATA> items) : m_items(std::move(items)) {}

    STDMETHODIMP Next(ULONG count, CONNECTDATA* out, ULONG* fetched) override
    {
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        for (; n < count && m_pos < m_items.size(); ++n, ++m_pos) {
            out[n] = m_items[m_pos];
            out[n].pUnk->AddRef();
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override
    {
        const size_t left = m_items.size() - m_pos;
        m_pos += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumConnections** out) override
    {
        if (!out) return E_POINTER;
        std::vector<CONNECTDATA> copy = m_items;
        for (CONNECTDATA& c : copy)
            c.pUnk->AddRef();
        auto* e = new (std::nothrow) CConnectionEnum(std::move(copy));
        if (!e) return *out = nullptr, E_OUTOFMEMORY;
        e->m_pos = m_pos;
        e->AddRef();
        *out = e;
        return S_OK;
    }

protected:
    ~CConnectionEnum() override
    {
        for (CONNECTDATA& c : m_items)
            c.pUnk->Release();
    }

private:
    std::vector<CONNECTDATA> m_items;
    size_t m_pos = 0;
};

} // namespace

CConnectionPoint::CConnectionPoint(IConnectionPointContainer* container, REFIID iid)
    : m_container(container), m_iid(iid)
{}

CConnectionPoint::~CConnectionPoint()
{
    for (CONNECTDATA& c : m_connections)
        c.pUnk->Release();
}

STDMETHODIMP CConnectionPoint::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return *out = nullptr, E_NOINTERFACE;
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CConnectionPoint::AddRef()
{
    return m_container->AddRef();
}
STDMETHODIMP_(ULONG) CConnectionPoint::Release()
{
    return m_container->Release();
}

STDMETHODIMP CConnectionPoint::GetConnectionInterface(IID* out)
{
    if (!out) return E_POINTER;
    *out = m_iid;
    return S_OK;
}

STDMETHODIMP CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out)
{
    if (!out) return E_POINTER;
    *out = m_container;
    m_container->AddRef();
    return S_OK;
}

STDMETHODIMP CConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (cookie) *cookie = 0;
    if (!sink || !cookie) return E_POINTER;
    IUnknown* typed = nullptr;
    if (FAILED(sink->QueryInterface(m_iid, reinterpret_cast<void**>(&typed))) || !typed)
        return CONNECT_E_CANNOTCONNECT;
    std::lock_guard lock(m_lock);
    const DWORD c = m_nextCookie++;
    if (m_nextCookie == 0) m_nextCookie = 1;
    m_connections.push_back({typed, c});
    *cookie = c;
    return S_OK;
}

STDMETHODIMP CConnectionPoint::Unadvise(DWORD cookie)
{
    IUnknown* sink = nullptr;
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
            if (it->dwCookie != cookie) continue;
            sink = it->pUnk;
            m_connections.erase(it);
            break;
        }
    }
    if (!sink) return CONNECT_E_NOCONNECTION;
    sink->Release();
    return S_OK;
}

STDMETHODIMP CConnectionPoint::EnumConnections(IEnumConnections** out)
{
    if (!out) return E_POINTER;
    auto* e = new (std::nothrow) CConnectionEnum(Snapshot());
    if (!e) return *out = nullptr, E_OUTOFMEMORY;
    e->AddRef();
    *out = e;
    return S_OK;
}

size_t CConnectionPoint::SinkCount() const
{
    std::lock_guard lock(m_lock);
    return m_connections.size();
}

std::vector<CONNECTDATA> CConnectionPoint::Snapshot() const
{
    std::lock_guard lock(m_lock);
    std::vector<CONNECTDATA> copy = m_connections;
    for (CONNECTDATA& c : copy)
        c.pUnk->AddRef();
    return copy;
}

HRESULT FindConnectionPointIn(CConnectionPoint* const* points, size_t count, REFIID iid,
                              IConnectionPoint** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (points[i] && points[i]->Iid() == iid) {
            *out = points[i];
            points[i]->AddRef();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}
