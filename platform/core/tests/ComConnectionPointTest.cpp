/*
 * Checks COM connection points with a small event source and a listener. CBell owns one connection
 * point and rings the sinks connected to it; CListener adds up what it hears and can drop its own
 * connection during the call. The fixture gets the point from its container by interface id, and
 * the tests then connect and disconnect listeners, using reference counts to show who keeps whom
 * alive.
 */
#include "platform/core/ComConnectionPoint.h"

#include <gtest/gtest.h>

#include "platform/core/ComModule.h"

namespace {

inline constexpr IID IID_IBellEvents = QX_GUID("{7B1D6C51-4F8C-4D2E-8D66-2C3F40516272}");

struct IBellEvents : IUnknown {
    QX_INTERFACE_IID(IID_IBellEvents)
    STDMETHOD(Rang)(LONG times) PURE;
};

class CBell : public CComObjectBase<IConnectionPointContainer> {
public:
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override
    {
        // The table of points to search has one entry; for an id that is not in it the lookup
        // gives CONNECT_E_NOCONNECTION and a null pointer.
        CConnectionPoint* points[] = {&m_events};
        return FindConnectionPointIn(points, 1, iid, out);
    }
    void Ring(LONG times)
    {
        // The sinks are held by smart pointers while the loop runs, so a listener may disconnect
        // inside Rang.
        for (const ComPtr<IBellEvents>& sink : m_events.Sinks<IBellEvents>())
            sink->Rang(times);
    }
    size_t Listeners() const { return m_events.SinkCount(); }

private:
    // A member without a lifetime of its own: a reference to the point has to keep the whole bell
    // alive.
    CConnectionPoint m_events{this, IID_IBellEvents};
};

class CListener : public CComObjectBase<IBellEvents> {
public:
    STDMETHODIMP Rang(LONG times) override
    {
        heard += times;
        // Unadvise gives up the connection's reference to this object, so the caller must hold
        // another one until Rang returns, as the test does.
        if (leaveOnRing && point) point->Unadvise(cookie);
        return S_OK;
    }
    LONG heard = 0;
    bool leaveOnRing = false;
    // Not counted; whoever sets it must keep the point alive.
    IConnectionPoint* point = nullptr;
    DWORD cookie = 0;
};

class ConnectionPoint : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_bell->FindConnectionPoint(IID_IBellEvents, &m_point), S_OK); }

    ComPtr<CBell> m_bell{new CBell};
    ComPtr<IConnectionPoint> m_point;
};

TEST_F(ConnectionPoint, AdvisedSinksHearEventsUntilUnadvised)
{
    ComPtr<CListener> a(new CListener), b(new CListener);
    DWORD ca = 0, cb = 0;
    ASSERT_EQ(m_point->Advise(static_cast<IBellEvents*>(a.Get()), &ca), S_OK);
    ASSERT_EQ(m_point->Advise(static_cast<IBellEvents*>(b.Get()), &cb), S_OK);
    EXPECT_NE(ca, 0u);
    EXPECT_NE(cb, 0u);
    EXPECT_NE(ca, cb);
    EXPECT_EQ(a->RefCount(), 2u) << "the connection holds one reference";
    m_bell->Ring(2);
    EXPECT_EQ(a->heard, 2);
    EXPECT_EQ(b->heard, 2);
    ASSERT_EQ(m_point->Unadvise(ca), S_OK);
    EXPECT_EQ(a->RefCount(), 1u);
    m_bell->Ring(3);
    EXPECT_EQ(a->heard, 2);
    EXPECT_EQ(b->heard, 5);
    // A cookie is good for one Unadvise, and 0 stands for no connection.
    EXPECT_EQ(m_point->Unadvise(ca), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(m_point->Unadvise(0), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(m_point->Unadvise(cb), S_OK);
    EXPECT_EQ(m_bell->Listeners(), 0u);
}

TEST_F(ConnectionPoint, RefusesSinksWithoutTheInterface)
{
    ComPtr<CBell> other(new CBell);
    // Starts at 99 to show that a failed Advise sets it to 0; the bogus pointer further down
    // serves the same purpose and is never dereferenced.
    DWORD cookie = 99;
    EXPECT_EQ(m_point->Advise(static_cast<IConnectionPointContainer*>(other.Get()), &cookie),
              CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(m_point->Advise(nullptr, &cookie), E_POINTER);
    IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(1);
    EXPECT_EQ(m_bell->FindConnectionPoint(IID_IUnknown, &none), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ConnectionPoint, ASinkMayLeaveWhileAnEventIsFired)
{
    ComPtr<CListener> a(new CListener);
    a->leaveOnRing = true;
    a->point = m_point.Get();
    ASSERT_EQ(m_point->Advise(static_cast<IBellEvents*>(a.Get()), &a->cookie), S_OK);
    m_bell->Ring(1);
    m_bell->Ring(1);
    // The second ring finds no sink, so the count stays at 1.
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(m_bell->Listeners(), 0u);
}

TEST_F(ConnectionPoint, SharesTheContainersLifetimeAndReleasesSinksAtTheEnd)
{
    ComPtr<CListener> a(new CListener);
    DWORD cookie = 0;
    ASSERT_EQ(m_point->Advise(static_cast<IBellEvents*>(a.Get()), &cookie), S_OK);
    ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(m_point->GetConnectionPointContainer(&back), S_OK);
    EXPECT_EQ(back.Get(), static_cast<IConnectionPointContainer*>(m_bell.Get()));
    // This reference would keep the container alive too, and m_point must be the last one for the
    // steps below.
    back = nullptr;
    IID iid{};
    ASSERT_EQ(m_point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, IID_IBellEvents);
    EXPECT_EQ(a->RefCount(), 2u);
    m_bell = nullptr; // the connection point still keeps the container alive
    EXPECT_EQ(a->RefCount(), 2u);
    m_point = nullptr; // now the container goes, and with it the connection
    EXPECT_EQ(a->RefCount(), 1u);
}

TEST_F(ConnectionPoint, EnumeratesASnapshotOfTheConnections)
{
    ComPtr<CListener> a(new CListener), b(new CListener);
    DWORD ca = 0, cb = 0;
    ASSERT_EQ(m_point->Advise(static_cast<IBellEvents*>(a.Get()), &ca), S_OK);
    ASSERT_EQ(m_point->Advise(static_cast<IBellEvents*>(b.Get()), &cb), S_OK);
    ComPtr<IEnumConnections> e;
    ASSERT_EQ(m_point->EnumConnections(&e), S_OK);
    // The enumerator already exists, so b still appears in its list and is kept alive by it.
    ASSERT_EQ(m_point->Unadvise(cb), S_OK);
    CONNECTDATA items[3] = {};
    ULONG fetched = 0;
    // S_FALSE says that fewer items came than were asked for: two of three.
    EXPECT_EQ(e->Next(3, items, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(items[0].dwCookie, ca);
    EXPECT_EQ(items[1].dwCookie, cb);
    // Next hands out each pointer with a reference that the caller must release.
    for (ULONG i = 0; i < fetched; ++i)
        items[i].pUnk->Release();
    e = nullptr;
    EXPECT_EQ(b->RefCount(), 1u) << "the snapshot let go of its references";
}

} // namespace
