// FTP replies as the download client reads them: a greeting, then one reply for every command the
// client sends, from a loopback peer in pieces of the sizes the input gives. Every call returns
// once the peer's bytes run out; a download that fails leaves the local file as it was, and the
// last reply is handed out whole or not at all.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LoopbackPeer.h"
#include "platform/net/InternetSession.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckLastReply()
{
    DWORD error = 0;
    DWORD length = 0;
    if (InternetGetLastResponseInfo(&error, nullptr, &length) || length == 0) __builtin_trap();
    std::vector<char> text(length + 1, 'x');
    DWORD size = length;
    if (!InternetGetLastResponseInfo(&error, text.data(), &size)) __builtin_trap();
    if (size + 1 != length || text[size] != '\0' || text[length] != 'x') __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string local = zevafuzz::ScratchFolder() + "/download.csv";
    zevafuzz::Bytes input(data, size);
    const std::string sizes(input.Piece(32));
    std::vector<std::string> replies;
    while (input.Left() > 0 && replies.size() < 15)
        replies.emplace_back(input.Piece());
    if (input.Left() > 0) replies.emplace_back(input.Rest());
    zevafuzz::LoopbackPeer peer(zevafuzz::LoopbackPeer::kAnswerLines, replies, sizes);

    zevafuzz::WriteFile(local, "before");
    CInternetSession session("ZEVA");
    session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 500);
    session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 500);
    try {
        CFtpConnection* ftp = session.GetFtpConnection("127.0.0.1", "user", "secret",
                                                       static_cast<INTERNET_PORT>(peer.Port()), TRUE);
        if (!ftp->GetFile("/data/IBM.csv", local.c_str(), FALSE) && ReadFile(local) != "before")
            __builtin_trap();
        CheckLastReply();
        ftp->Close();
        delete ftp;
    } catch (const CInternetException&) {
        // Refused at the greeting or the login: nothing was fetched.
        if (ReadFile(local) != "before") __builtin_trap();
    }
    return 0;
}
