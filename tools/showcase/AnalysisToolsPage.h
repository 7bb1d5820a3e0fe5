// The showcase's analysis tool pages: the auto-correlation, cycle analysis and price difference
// tools of the tools server on the S&P 500's daily closes, each over the view area of the view
// handler's page.
#pragma once

#include <string>

// With verify, checks the green curve and the red zero line, a blue spectrum bar and the legend
// box, and a histogram bar.
bool WriteAnalysisToolPages(const std::string& autoPath, const std::string& cyclePath,
                            const std::string& priceDifPath, const std::string& prices, bool fromScreen,
                            bool verify);
