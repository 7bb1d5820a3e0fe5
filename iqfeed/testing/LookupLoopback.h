// Test helper: a running IQFeed client on its own thread, connected to a fake IQFeed program whose
// lookup connection has loaded the reference lists and answers history requests from reply
// scripts (testdata/iqfeed/*.reply). The settings store must be a test's own.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "foundation/system/RegistryAccess.h"
#include "foundation/time/MarketCalendar.h"
#include "iqfeed/IQFeedData.h"
#include "iqfeed/testing/FakeIQFeedServer.h"
#include "platform/core/DesktopEntry.h"

class CLookupLoopback {
public:
    // argsFile: where the stand-in for the IQFeed program notes its starts.
    explicit CLookupLoopback(const std::string& argsFile) : m_argsFile(argsFile) {}
    ~CLookupLoopback()
    {
        if (m_client) m_client->Release();
    }
    CLookupLoopback(const CLookupLoopback&) = delete;
    CLookupLoopback& operator=(const CLookupLoopback&) = delete;

    static std::string ReplyFile(const char* name)
    {
        return std::string(ZEVA_SOURCE_DIR "/testdata/iqfeed/") + name;
    }

    // Requests beginning with the prefix are answered with the reply file.
    bool Answer(const std::string& prefix, const char* replyFile)
    {
        return m_server.AnswerLookupFromFile(prefix, ReplyFile(replyFile));
    }

    // Starts the program and the client and waits until history requests can be placed.
    bool Start()
    {
        if (!m_server.Start()) return false;
        m_server.WritePorts();
        for (const char* list : {"SLM", "SST", "STC", "SMC"})
            if (!Answer(list, "lists.reply")) return false;
        if (!m_server.LoadScriptFile(ReplyFile("lookup.script"))) return false;
        CRegKeyExt(HKEY_CURRENT_USER)
            .WriteString(
                "Software\\Quarvex Tech\\Globals\\", "IQFeedClientCommand",
                QuoteExecLine({"/usr/bin/python3", ZEVA_SOURCE_DIR "/iqfeed/testing/iqconnect_standin.py",
                               m_argsFile.c_str()}),
                TRUE);
        m_client = new CIQFeedData;
        // The caller's market-time offset.
        m_client->SetMarketTimeOffset(GetMarketTimeOffset());
        if (m_client->Connect(nullptr, 1.5) != 0) return false;
        const auto deadline = std::chrono::steady_clock::now() + CFakeIQFeedServer::kDefaultDeadline;
        while (!Ready()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    bool Ready()
    {
        CIQFeedLookup& lookup = m_client->GetLookup();
        return m_client->IsConnected() && lookup.IsUsable() && lookup.AreListsLoaded() &&
               m_client->Lookup().m_connectFlag.load() == 1;
    }

    CIQFeedData* Client() const { return m_client; }
    CFakeIQFeedServer& Server() { return m_server; }

private:
    std::string m_argsFile;
    CFakeIQFeedServer m_server;
    CIQFeedData* m_client = nullptr;
};
