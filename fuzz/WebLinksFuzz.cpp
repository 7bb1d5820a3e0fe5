// The user's web-link file: its entries read from the input, the overrides applied to the link
// table, and every link built for a symbol the input chooses. Nothing is opened.
#include <cstdint>

#include "foundation/net/WebLinks.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const CString symbol(input.Piece(24));
    const int period = input.Byte() % 4;
    zevafuzz::LoadingArchive archive(input.Rest());
    CWebLinksImp links;
    try {
        if (!links.Serialize(archive.Archive())) return 0;
    } catch (const CException&) {
        return 0;
    }
    links.ApplyOverrides();
    for (int link = -1; link <= QX_WEB_LINK_COUNT; ++link) {
        TWebLinkQuery query(symbol, link, link & 1, 0, 0);
        query.m_nPeriod = period;
        const CString url = links.GetURL(query);
        if (query.m_bValid != !url.IsEmpty()) __builtin_trap();
    }
    return 0;
}
