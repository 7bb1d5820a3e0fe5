// Loading files through an in-process Ingestor and Data object, with scripted prompts.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundation/system/COMContainer.h"
#include "platform/core/Bstr.h"
#include "platform/core/MessageBoxHook.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"
#include "servers/ingestor/LoaderPrompts.h"

namespace loadertest {

// Answers as scripted and records what the loader asked.
class ScriptedPrompts : public ILoaderPrompts {
public:
    // Installing this object returns the prompts that were active before, kept so the destructor
    // can put them back. Nested instances must therefore be destroyed in reverse order of
    // construction. m_previous is declared last, so the answers and counters below are already
    // initialised when the loader can first reach them.
    ScriptedPrompts() : m_previous(SetLoaderPrompts(this)) {}
    ~ScriptedPrompts() override { SetLoaderPrompts(m_previous); }

    int ChooseMissingFileAction() override
    {
        ++choices;
        return choice;
    }
    // An empty chosenFile plays the user dismissing the chooser: chosen becomes empty and the
    // result is FALSE. Any other text is handed back with TRUE.
    BOOL ChooseDataFile(const CString&, const CString&, CString& chosen) override
    {
        ++chooserCalls;
        chosen = chosenFile.c_str();
        return !chosenFile.empty();
    }
    int SelectMetaStockRecord(CMetaStockReader&) override
    {
        ++selectorCalls;
        return pickedRecord;
    }
    void OpenDataFile(const CString& path) override { opened.push_back(static_cast<LPCSTR>(path)); }

    int choice = kCancel;
    std::string chosenFile;
    int pickedRecord = -1;
    int choices = 0, chooserCalls = 0, selectorCalls = 0;
    std::vector<std::string> opened;

private:
    ILoaderPrompts* m_previous;
};

// One load: a Data object in slot 2 of a container and an Ingestor.
class Load {
public:
    explicit Load(const std::string& path, const char* symbol = "TEST", int dataType = DATA_TYPE_DOUBLE,
                  int capacity = 100000)
        : m_dataType(dataType)
    {
        // The data object is created straight into the container's own pointer, so Run and the
        // accessors below work on the same instance.
        CreateComObject<CData>(nullptr, nullptr, IID_IData, reinterpret_cast<void**>(&m_container.m_pData));
        CreateComObject<CIngestor>(nullptr, nullptr, IID_IIngestor, reinterpret_cast<void**>(&m_pIngestor));
        CComBSTR p(path.c_str()), s(symbol);
        m_container.m_pData->Initialize(dataType, capacity, 0, FALSE, p, p, s);
    }
    ~Load()
    {
        // Only the ingestor reference is dropped here; the data pointer stays in m_container.
        if (m_pIngestor) m_pIngestor->Release();
    }
    // A copy would share the raw m_pIngestor and release it twice.
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

    HRESULT Run() { return m_pIngestor->GetFinancialData(m_dataType, &m_container, nullptr, nullptr, -1); }

    IData* Data() { return m_container.m_pData; }
    IIngestor* Ingestor() { return m_pIngestor; }
    CCOMContainer& Container() { return m_container; }

    int Entries()
    {
        int n = 0;
        Data()->get_Entries(&n);
        return n;
    }
    int Get(HRESULT (IData::*get)(int*))
    {
        // A result of -1 can mean the getter wrote nothing, since its HRESULT is not looked at.
        int v = -1;
        (Data()->*get)(&v);
        return v;
    }
    // Copies a series, picking the element width from m_dataType, which must match what Initialize
    // received. Floats are widened, so a stored 0.1f comes back as about 0.1000000015, not 0.1. A
    // null series gives an empty vector, as does one with zero entries; HasSeries tells them
    // apart.
    std::vector<double> Values(HRESULT (IData::*get)(void**))
    {
        void* p = nullptr;
        (Data()->*get)(&p);
        std::vector<double> out;
        for (int i = 0; p && i < Entries(); ++i)
            out.push_back(m_dataType == DATA_TYPE_DOUBLE ? static_cast<double*>(p)[i]
                                                         : static_cast<float*>(p)[i]);
        return out;
    }
    std::vector<LONGLONG> Times(HRESULT (IData::*get)(LONGLONG**))
    {
        LONGLONG* p = nullptr;
        (Data()->*get)(&p);
        return p ? std::vector<LONGLONG>(p, p + Entries()) : std::vector<LONGLONG>{};
    }
    bool HasSeries(HRESULT (IData::*get)(void**))
    {
        void* p = nullptr;
        (Data()->*get)(&p);
        return p != nullptr;
    }
    std::string FormatCode()
    {
        BSTR b = nullptr;
        Data()->get_FormatCode(&b);
        std::string s = b ? b : "";
        // The text is already copied into s, and SysFreeString accepts null.
        SysFreeString(b);
        return s;
    }

private:
    int m_dataType;
    CCOMContainer m_container;
    IIngestor* m_pIngestor = nullptr;
};

} // namespace loadertest
