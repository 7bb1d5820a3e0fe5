// CGraphCtrl: a scrolling strip chart. Each step moves the picture 4 pixels to the left and draws
// the newest segment of every line at the right edge over a dark-green grid. The current
// solution's view shows the training errors of the network in training with it.
#pragma once

#include <vector>

#include "platform/gui/DC.h"
#include "uilib/GraphicsWnd.h"

class CCOMContainer;
struct ISynaptor;

// One of a network's float errors (TestErrorMax, EvalError ...); 0 when it cannot be read.
float ReadNetError(ISynaptor* net, HRESULT (STDMETHODCALLTYPE ISynaptor::*get)(void*));

inline constexpr int kGraphStepPixels = 4;
inline constexpr COLORREF kGraphGridColor = RGB(0, 127, 0);

class CGraphCtrl : public CGraphicsWnd {
public:
    // One line: its colour, scale, newest and previous values and its slot.
    struct TLine {
        COLORREF color = 0;
        int minimum = 0;
        int maximum = 0;
        int value = 0;
        int previous = 0;
        int index = 0;
        BOOL used = FALSE;
    };

    explicit CGraphCtrl(int capacity);
    ~CGraphCtrl() override;

    // The slot of the new line, or -1 when the control is full (at most capacity - 1 lines).
    int AddLine(COLORREF color, int maximum, int minimum);
    // Answers the previous value; 0 for an index outside the lines in use.
    int SetLineValue(int index, int value);
    // The slot whose line index equals key, or -1.
    int FindLine(int key) const;
    // The line of a slot, or null.
    TLine* GetLine(int slot);
    int GetLineCount() const { return m_nCount; }
    // Commands go to the target, or to the parent without one.
    void SetContextMenu(BOOL enabled, UINT menuId, CWnd* target);
    // Moves the picture one step and draws the newest segments, then repaints.
    void Advance();
    void DrawStep();
    void Refresh();
    // Makes the picture as large as the client area, filled with the background.
    void PrepareBuffer();
    void SetBackgroundColor(COLORREF color);
    // Three lines (red test error, green evaluation error, yellow high error) scaled from the
    // container's network, or to ten times the fixed-range value with the flag set or without a
    // network.
    void ResetErrorLines(CCOMContainer* container);

    int m_nRange = 0;
    BOOL m_bVertLines = TRUE;
    BOOL m_bHorzLines = TRUE;
    BOOL m_bFixedRange = FALSE;
    BOOL m_bNoUpdates = FALSE;
    BOOL m_bMenuEnabled = TRUE;
    UINT m_nMenuId = 0;
    CWnd* m_pCommandTarget = nullptr;

protected:
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int ScaledY(const TLine& line, int value, int height) const;

    std::vector<TLine> m_Lines;
    int m_nCapacity;
    int m_nCount = 0;
    CPen m_GridPen;
    CBrush m_HorzHatch;
    CBrush m_Background;
};
