// The IQFeed client's lookup connection: the input's lines (cut at line feeds, as the socket
// queues them) go to the lookup as the connection's worker hands them over, from a fresh
// connection on: the protocol reply, the four reference lists' lines and end markers, error
// lines and replies for requests that are not there. The lists then answer every entry asked for.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "iqfeed/IQFeedData.h"
#include "iqfeed/IQFeedLookup.h"
#include "platform/core/Messages.h"

namespace {

// One client for the process, with its window on this thread; nothing goes out on the wire.
CIQFeedData& Client()
{
    static CIQFeedData* client = [] {
        auto* made = new CIQFeedData;
        if (!made->CreateMessageWindow("CIQFeedData")) std::abort();
        CIQFeedConnection* connections[] = {&made->Admin(), &made->Level1(), &made->Level2(),
                                            &made->Lookup()};
        for (CIQFeedConnection* c : connections)
            c->SetSender([](std::string_view) { return TRUE; });
        // The workers' rings are active only while they run; the lines here bypass them.
        made->StartWorkers();
        return made;
    }();
    return *client;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CIQFeedData& client = Client();
    CIQFeedLookup& lookup = client.GetLookup();
    CIQFeedLookup::ResetListsForTesting();
    client.Lookup().m_connectFlag = 1;
    lookup.OnConnected();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at < input.size();) {
        size_t end = input.find('\n', at);
        if (end == std::string_view::npos) end = input.size();
        lookup.OnLookupLine(input.substr(at, end - at));
        at = end + 1;
    }
    for (int list = 0; list < CIQFeedLookup::kLists; ++list)
        for (int n = -1; n <= CIQFeedLookup::kListSizes[list]; ++n)
            CIQFeedLookup::GetListEntry(list, n);
    lookup.OnConnectionLost();
    // What the lines posted to the client's window is handled before the next input.
    PumpUntilIdle();
    return 0;
}
