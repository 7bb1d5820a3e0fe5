// The record of one of the portfolio view's worker threads, shared by the view's sources.
#pragma once

#include <atomic>

#include "app/portfolioui/PortfoliosView.h"

class CCircularQueue;
class CWinThread;

struct CPortfoliosView::Worker {
    CWinThread* Thread = nullptr;
    std::atomic<int> Alive{0};
    CCircularQueue* Queue = nullptr;
};
