// The chance-of-success formulas: the risk of ruin of a trading method, its chance of success and
// the capital to risk on each trade.
#pragma once

// p the winning fraction (0 to 1), n the securities risked (1 or more), r the profit-to-loss
// fraction (0 to 1). A losing method (1 + E at or below 0) is certain ruin: 1.
double CalcRiskOfRuin(double p, int n, double r);
// 1 - the risk of ruin, within 0 to 1.
double CalcChanceOfSuccess(double p, int n, double r);
// a the profit-to-loss ratio as a multiple, c the chance of success, n the securities risked.
double CalcCapitalToRisk(double a, double c, int n);
