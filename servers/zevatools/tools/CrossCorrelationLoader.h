// CCrossCorrelationLoader: reads two price files through the loader server, checks that both are
// daily or intraday of one interval, aligns them on their newest entries and computes the
// correlation matrix of their closes per span at one lag. The tool reads the results from its
// members; the loader knows no windows, only optional plain message boxes.
#pragma once

#include <vector>

#include "foundation/system/CoInitializer.h"
#include "interfaces/TProxySettings.h"
#include "interfaces/TRange.h"
#include "platform/core/String.h"

struct IData;
struct IIngestor;

class CCrossCorrelationLoader {
public:
    CCrossCorrelationLoader();
    ~CCrossCorrelationLoader();
    CCrossCorrelationLoader(const CCrossCorrelationLoader&) = delete;
    CCrossCorrelationLoader& operator=(const CCrossCorrelationLoader&) = delete;

    // Creates whichever of the loader and the two data objects is missing.
    BOOL CreateObjects();
    // count entries of both files at the lag over the spans (minimum raised to 5, maximum lowered
    // to 200). FALSE with the reason in m_strError.
    BOOL LoadAndCorrelate(const CString& path1, const CString& path2, int count, const TRange<int>& spans,
                          int lag, stConnectionParams* params, BOOL showMessages);
    // The last matrix (rows of spans, each |lag| + m long), or null (size, row length and the
    // range's bounds 0) before the first success.
    const double* GetCorrelationMatrix(int* size, int* rowLength, TRange<int>* range) const;

    IIngestor* m_pIngestor = nullptr;
    IData* m_pData1 = nullptr;
    IData* m_pData2 = nullptr;
    // The last m aligned entries of each file (close 1, close 2, the first file's stamps).
    const double* m_pClose1 = nullptr;
    const double* m_pClose2 = nullptr;
    const LONGLONG* m_pStamps1 = nullptr;
    int m_nUsable = 0;
    int m_nLag = 0;
    int m_nInterval1 = 0;
    BOOL m_bIntraday1 = FALSE;
    BOOL m_bOutOfSync = FALSE;
    TRange<int> m_Spans;
    std::vector<double> m_Matrix;
    CString m_strError;

private:
    // Loads one file into its data object; FALSE with the file's failure text.
    BOOL LoadFile(IData* data, const CString& path, int entries, stConnectionParams* params, int file);

    CCoInitializer m_CoInit;
};
