// The investment editor in edit mode: its Transactions tab with a buy, a sell, a split and a
// dividend under the Date column's sort arrow, and its Company Details tab with the sector combo,
// side by side as OUT-investment-editor.png.
#pragma once

#include <string>

// With verify, probes the selected tab's face, a transaction row's text and the sort arrow.
// Answers whether all worked.
bool WriteInvestmentEditorPage(const std::string& path, bool fromScreen, bool verify);
