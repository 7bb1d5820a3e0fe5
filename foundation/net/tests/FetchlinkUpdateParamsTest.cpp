/*
 * Pins the starting values of the update and connection records, so that a fresh record reads as
 * not run and without a proxy, and fixes the byte offsets of the proxy fields.
 */
#include "foundation/net/FetchlinkUpdateParams.h"

#include <gtest/gtest.h>

namespace {

TEST(FetchlinkUpdateParams, UpdateRecordStartsNotRunWithADailyInterval)
{
    stFetchlinkUpdateParams params;
    EXPECT_EQ(params.m_nResult, UPDATE_NOT_RUN);
    EXPECT_EQ(params.m_nSecurityType, -1);
    // One day: 24 * 60 * 60 = 86400 seconds.
    EXPECT_EQ(params.m_BarInterval.GetTotalSeconds(), 86400);
    EXPECT_EQ(params.m_LastDate.GetTime(), 0);
    EXPECT_EQ(params.m_bRunInline, 0);
    EXPECT_EQ(params.m_pConnectionParams, nullptr);
    EXPECT_EQ(params.m_COMContainer.m_pFetchlink, nullptr);
    // The scope is set up for the apartment model but has not initialised COM yet.
    EXPECT_FALSE(params.m_COMScope.IsInitialized());
    EXPECT_EQ(params.m_COMScope.GetResult(), E_NOTIMPL);
}

TEST(FetchlinkUpdateParams, ConnectionRecordKeepsTheProxyLayout)
{
    stConnectionParams connection;
    EXPECT_EQ(connection.m_bUseProxy, 0);
    EXPECT_EQ(connection.m_nProxyPort, 80);
    EXPECT_TRUE(connection.m_strProxyServer.IsEmpty());
    // The flag fills bytes 0 to 3, so a field inserted before the port would shift both offsets.
    EXPECT_EQ(offsetof(stConnectionParams, m_nProxyPort), 4u);
    EXPECT_EQ(offsetof(stConnectionParams, m_strProxyServer), 8u);
}

} // namespace
