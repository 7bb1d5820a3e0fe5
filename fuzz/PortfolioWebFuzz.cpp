// What the portfolio view's jobs read from outside: a news answer, through the news check's own
// reader, and the web portfolio service's replies to the page upload, through the upload's own
// exchange over archives in memory. Only the six expected answers in order may end in success.
#include <cstdint>
#include <string>

#include "app/portfolioui/PortfolioWebUploader.h"
#include "app/portfolioui/PortfoliosView.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/MemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const std::string news(input.Piece(4096));
    for (const CNewsArticle& article :
         CPortfoliosView::ParseNewsReply(news.data(), static_cast<int>(news.size())))
        if (article.m_Link.IsEmpty()) __builtin_trap();
    const std::string page(input.Piece(64));
    portfolioweb::TUploadLogin login;
    login.Installation = input.Byte() % 12;
    login.User = CString(std::string(input.Piece(16)).c_str());
    login.Password = CString(std::string(input.Piece(16)).c_str());
    zevafuzz::LoadingArchive replies(input.Rest());
    CMemFile sent;
    CArchive out(&sent, CArchive::store);
    CString message;
    const int length = static_cast<int>(page.size());
    const int status = portfolioweb::RunUploadProtocol(
        out, replies.Archive(), login, reinterpret_cast<const BYTE*>(page.data()), length, length, message);
    if (status == portfolioweb::kAccepted && !message.IsEmpty()) __builtin_trap();
    return 0;
}
