// What the analysis tools' tests share: price files written into a temporary folder, a portfolio
// of investments pointing at them, and the texts the tools draw, recorded with their colours.
#pragma once

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/TextOutHook.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/tests/ToolsTestRig.h"

namespace toolsrig {

struct DrawnText {
    std::string text;
    COLORREF color;
};

// The fixture of one tool: made over the rig's view area with the test's portfolio, and shown.
template <class Tool> class AnalysisToolTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        QxSetTextOutHook([this](const QxTextOutRecord& r) {
            m_texts.push_back({r.text.GetString(), r.color});
        });
    }
    void TearDown() override
    {
        if (m_tool && m_tool->GetSafeHwnd()) m_tool->DestroyWindow();
        m_tool.reset();
        QxSetTextOutHook({});
        ToolsTest::TearDown();
    }
    void MakeTool()
    {
        m_tool = std::make_unique<Tool>();
        ASSERT_EQ(m_tool->Create(&m_view, &m_area, &m_portfolio, &m_progMngr, &m_engines), 1);
        m_tool->ShowTool(SW_SHOW);
    }
    // The host's request to show the symbol.
    void Show(const char* symbol)
    {
        TViewRequest request;
        request.Text = symbol;
        m_tool->OnViewRequest(&request);
    }
    // NOFILE without a data file, GONE with a missing one, BAD with one the loader refuses.
    void AddFailingInvestments()
    {
        AddInvestment("NOFILE", "");
        AddInvestment("GONE", m_files.File("gone.csv"));
        std::ofstream(m_files.File("bad.csv"), std::ios::binary) << "nothing,here\n";
        AddInvestment("BAD", m_files.File("bad.csv"));
    }

    // A daily price file of the closes, oldest first, one bar a day from 2 January 2001.
    std::string WritePrices(const std::string& name, const std::vector<double>& closes)
    {
        const std::string path = m_files.File(name);
        std::ofstream out(path, std::ios::binary);
        out << "Date,Open,High,Low,Close,Volume\n";
        const CTime first(2001, 1, 2, 0, 0, 0);
        for (size_t i = 0; i < closes.size(); ++i) {
            const CTime day(first.GetTime() + static_cast<__time64_t>(i) * 86400);
            char line[160];
            std::snprintf(line, sizeof line, "%s,%.6f,%.6f,%.6f,%.6f,1000\n",
                          day.Format("%Y-%m-%d").GetString(), closes[i], closes[i], closes[i], closes[i]);
            out << line;
        }
        return path;
    }
    // An investment of the portfolio with its data file (empty: none).
    void AddInvestment(const char* symbol, const std::string& path, const char* name = "")
    {
        if (!m_group) {
            m_group = new CPortfolioGroup();
            m_group->Name = "G";
            m_portfolio.AddGroup(m_group);
        }
        auto* investment = new CZEVAPortfolioInvestment();
        investment->SetSymbol(symbol);
        investment->SetDataLocation(path.c_str());
        investment->Name = name;
        m_group->AddInvestment(investment);
    }
    // The colour of the last drawing of the text; CLR_INVALID when it was not drawn.
    COLORREF LastColorOf(const std::string& text) const
    {
        for (auto it = m_texts.rbegin(); it != m_texts.rend(); ++it)
            if (it->text == text) return it->color;
        return CLR_INVALID;
    }
    bool Drew(const std::string& text) const { return LastColorOf(text) != CLR_INVALID; }
    static std::vector<double> Wave(int n, double period)
    {
        std::vector<double> closes(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            closes[static_cast<size_t>(i)] = 100 + 10 * std::sin(6.283185307179586 * i / period) + 0.01 * i;
        return closes;
    }

    comtest::TempDir m_files;
    CPortfolio m_portfolio;
    CPortfolioGroup* m_group = nullptr;
    std::vector<DrawnText> m_texts;
    std::unique_ptr<Tool> m_tool;
};

} // namespace toolsrig
