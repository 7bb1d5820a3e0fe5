// SMTP replies as the mail client reads them: the greeting, then one reply for every line the
// client sends (greeting, sender, recipients, message, QUIT), from a loopback peer in pieces of the
// sizes the input gives. The peer's bytes run out and it closes the connection, so every call
// returns; a refused or broken exchange answers FALSE.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/net/SMTPConnection.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LoopbackPeer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const std::string sizes(input.Piece(32));
    // The replies one after the other, each a piece; the last takes the rest.
    std::vector<std::string> replies;
    while (input.Left() > 0 && replies.size() < 15)
        replies.emplace_back(input.Piece());
    if (input.Left() > 0) replies.emplace_back(input.Rest());
    zevafuzz::LoopbackPeer peer(zevafuzz::LoopbackPeer::kAnswerLines, replies, sizes);

    CSMTPConnection smtp;
    smtp.SetReplyTimeout(200);
    if (!smtp.Connect("127.0.0.1", static_cast<int>(peer.Port()))) return 0;
    CSMTPMessage message;
    message.m_From = CSMTPAddress("ZEVA", "zeva@example.org");
    message.m_sSubject = "Alert";
    message.AddRecipient(CSMTPAddress("to@example.org"));
    message.AddRecipient(CSMTPAddress("cc@example.org"), CSMTPMessage::CC);
    message.SetBody("Price reached\n.\nend", FALSE);
    smtp.SendMessage(message);
    smtp.Disconnect();
    return 0;
}
