// HTTP answers as the internet session reads them: the status line, the header lines (the
// queries of the program's readers on them) and the redirects they ask for, then the body. Up to
// four answers, one per connection, come from a loopback peer in pieces of the sizes the input
// gives; the session goes through the peer as its proxy, so a redirect to any host comes back to
// it. A failure is a CInternetException; the body read is never more than the peer sent.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LoopbackPeer.h"
#include "platform/net/InternetSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const int answerCount = 1 + input.Byte() % 4;
    const std::string sizes(input.Piece(32));
    std::vector<std::string> answers;
    for (int i = 0; i + 1 < answerCount; ++i)
        answers.emplace_back(input.Piece());
    answers.emplace_back(input.Rest());
    zevafuzz::LoopbackPeer peer(zevafuzz::LoopbackPeer::kAnswerRequests, answers, sizes);

    const std::string proxy = "127.0.0.1:" + std::to_string(peer.Port());
    CInternetSession session("ZEVA fuzz", 1, INTERNET_OPEN_TYPE_PROXY, proxy.c_str());
    session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 2000);
    session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 2000);
    try {
        std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection("quotes.example", 80));
        std::unique_ptr<CHttpFile> file(connection->OpenRequest(CHttpConnection::HTTP_VERB_GET, "/q?s=IBM"));
        file->SendRequest();
        DWORD status = 0;
        file->QueryInfoStatusCode(status);
        CString text;
        file->QueryInfo(HTTP_QUERY_RAW_HEADERS_CRLF, text);
        DWORD length = 0;
        file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length);
        SYSTEMTIME modified{};
        file->QueryInfo(HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &modified);
        char buffer[4096];
        size_t body = 0;
        while (const UINT n = file->Read(buffer, sizeof buffer)) {
            body += n;
            if (body > peer.AnswerBytes()) __builtin_trap();
        }
    } catch (const CInternetException&) {
    }
    return 0;
}
