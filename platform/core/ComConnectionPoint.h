// A connection point for one outgoing interface of a connectable object. It is a member of its
// container and shares its lifetime: AddRef and Release go to the container. Sinks are kept with
// one reference each under a cookie (1, 2, 3 …, never 0) until Unadvise.
#pragma once

#include <mutex>
#include <vector>

#include "platform/core/ComPtr.h"

class QX_EXPORT CConnectionPoint final : public IConnectionPoint {
public:
    CConnectionPoint(IConnectionPointContainer* container, REFIID iid);
    CConnectionPoint(const CConnectionPoint&) = delete;
    CConnectionPoint& operator=(const CConnectionPoint&) = delete;
    // Releases the sinks that are still connected.
    ~CConnectionPoint();

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetConnectionInterface(IID* out) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
    // The sink must answer the outgoing interface (CONNECT_E_CANNOTCONNECT otherwise).
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    // CONNECT_E_NOCONNECTION for a cookie that is not connected.
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** out) override;

    const IID& Iid() const { return m_iid; }
    // The connected sinks as the outgoing interface, each with a reference, so events can be
    // fired without holding the lock (a sink may unadvise from inside its event).
    template <class Sink> std::vector<ComPtr<Sink>> Sinks() const
    {
        std::vector<ComPtr<Sink>> out;
        for (const CONNECTDATA& c : Snapshot()) {
            ComPtr<Sink> s;
            s.Attach(static_cast<Sink*>(c.pUnk));
            out.push_back(std::move(s));
        }
        return out;
    }
    size_t SinkCount() const;

private:
    // Connections with a reference each, for the caller to release.
    std::vector<CONNECTDATA> Snapshot() const;

    IConnectionPointContainer* m_container;
    IID m_iid;
    mutable std::mutex m_lock;
    std::vector<CONNECTDATA> m_connections;
    DWORD m_nextCookie = 1;
};

// FindConnectionPoint over a container's connection points.
HRESULT FindConnectionPointIn(CConnectionPoint* const* points, size_t count, REFIID iid,
                              IConnectionPoint** out);
