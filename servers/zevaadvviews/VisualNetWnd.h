// CVisualNetWnd: one solution's network as a picture: the input neurons along the top, the
// hidden neurons across the middle, the outputs along the bottom, and the weights as lines
// between them: only the significant ones, coloured and thickened by sign and size, or every
// connection thin in one colour per layer. A worker of the window draws into its picture; the
// pending solution is one slot the worker takes, and it keeps going while the slot holds a
// request, so that a request written while it takes the previous one is drawn too.
#pragma once

#include <atomic>
#include <vector>

#include "servers/zevaadvviews/AdvViewWorkers.h"
#include "uilib/GraphicsWnd.h"

class CCOMContainer;
class CMenuExt;
class CZEVAProgMngr;

inline constexpr COLORREF kInputNeuronColor = 0x2E2EAB;
inline constexpr COLORREF kHiddenNeuronColor = 0xC300B1;
inline constexpr COLORREF kOutputNeuronColor = 0xBBFF09;
inline constexpr COLORREF kInputLinkColor = 0x000080;
inline constexpr COLORREF kOutputLinkColor = 0xD028D0;
inline constexpr COLORREF kPositiveWeightColor = 0x00FF00;
inline constexpr COLORREF kNegativeWeightColor = 0x0000FF;
inline constexpr int kMaxNeuronDiameter = 40;
// Sent to the parent on the window's thread once a drawing is done, wParam the drawn solution: the
// window's counts are then those of the network drawn.
inline constexpr UINT kVisualNetDrawn = WM_APP + 0x2E6;

// The colour and pen width of a significant weight w among weights of that maximum and minimum;
// width below 2 or black: not drawn.
struct TWeightLine {
    COLORREF color;
    int width;
};
TWeightLine SignificantWeightLine(float w, float minimum, float maximum);

class CVisualNetWnd : public CGraphicsWnd {
public:
    static constexpr const char* kClassName = "CVisualNetWnd";

    CVisualNetWnd();
    ~CVisualNetWnd() override;
    CVisualNetWnd(const CVisualNetWnd&) = delete;
    CVisualNetWnd& operator=(const CVisualNetWnd&) = delete;

    void Initialize(CZEVAProgMngr* progMngr, CCOMContainer* container);
    void RequestDraw(int solution);
    void SetSignificantOnly(BOOL on);
    BOOL IsSignificantOnly() const { return m_bSignificantOnly.load(); }
    BOOL LoadCounts(int solution, int& inputs, int& hidden, int& outputs, int& inputSet);
    // Waits, serving sent messages, until the worker has ended.
    void WaitForWorker();
    // Greys and checks the context menu's items.
    void PrepareMenu(CMenuExt& menu);

    std::atomic<int> m_nShowState{SW_SHOW};
    int GetDrawnSolution() const { return m_nDrawnSolution.load(); }
    int GetDrawings() const { return m_nDrawings.load(); }
    int GetInputs() const { return m_nInputs.load(); }
    int GetHidden() const { return m_nHidden.load(); }
    int GetOutputs() const { return m_nOutputs.load(); }
    int GetInputSet() const { return m_nInputSet.load(); }
    // The neuron diameter of the last drawing.
    double GetDiameter() const { return m_dDiameter.load(); }

protected:
    afx_msg void OnDestroy();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg LRESULT OnPreparePopupMenu(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInterfaceError(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDrawn(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    static UINT DrawingWorker(LPVOID param);
    void RunRequests();
    BOOL LoadWeights(int solution);
    void Draw(int solution);
    void DrawRow(int count, double diameter, double spacing, double firstLeft, int top, COLORREF fill,
                 std::vector<POINT>* tops, std::vector<POINT>* bottoms);
    void DrawConnections(const std::vector<POINT>& from, const std::vector<POINT>& to,
                         const std::vector<float>& weights, COLORREF plain);
    void DrawNotTrained();
    void Stop();

    CZEVAProgMngr* m_pProgMngr = nullptr;
    CCOMContainer* m_pContainer = nullptr;
    std::atomic<int> m_bStopping{0};
    std::atomic<bool> m_bBusy{false};
    std::atomic<int> m_nDrawnSolution{0};
    std::atomic<int> m_nPending{-1};
    std::atomic<int> m_nInputs{-1};
    std::atomic<int> m_nHidden{-1};
    std::atomic<int> m_nOutputs{-1};
    std::atomic<int> m_nInputSet{0};
    std::atomic<int> m_nDrawings{0};
    std::atomic<double> m_dDiameter{0};
    std::vector<float> m_InputWeights;
    std::vector<float> m_OutputWeights;
    CFont m_MessageFont;
    std::atomic<BOOL> m_bSignificantOnly{TRUE};
    CAdvViewWorkers m_Workers;
};
