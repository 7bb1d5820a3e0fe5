// A control's property page: a dialog of the module's template whose fields are bound to the
// control's properties by name, answered through the control's dispatch interface. The page reads
// the properties into its fields when it opens and writes them back on Apply.
#pragma once

#include <vector>

#include "platform/core/ComPtr.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Dialogs.h"

enum class QXPageFieldKind {
    Text,   // an edit field: the property as text
    Check,  // a check box: a BOOL property
    Number, // an edit field holding a whole number
};

struct QXPageField {
    UINT controlId;
    const char* property; // the name the page knows the property by
    QXPageFieldKind kind;
};

// The property a page's name binds to when the control bears no property of that name: "Text" is
// the stock caption, "Position" the slider's Pos, "Value" the Check of a check box or radio
// button. Null when the name has no other meaning.
const char* QXPageNameAlias(const char* name);

class CQXPropertyPage {
public:
    CQXPropertyPage(std::vector<QXPageField> fields, UINT captionId);
    CQXPropertyPage(const CQXPropertyPage&) = delete;
    CQXPropertyPage& operator=(const CQXPropertyPage&) = delete;
    ~CQXPropertyPage();

    // The page edits object (the control); the page keeps a reference.
    void SetObject(IDispatch* object);
    // The page's window from the template, a child (or, without parent, a top-level) window.
    HWND Create(HINSTANCE instance, const QxDialogTemplate& dialog, HWND parent);
    HWND Create(HINSTANCE instance, UINT dialogId, HWND parent);
    HWND GetHwnd() const { return m_hWnd; }
    UINT GetCaptionId() const { return m_nCaptionId; }

    // Properties into fields; answers the first failure (every field is still tried).
    HRESULT Load();
    // Fields into properties.
    HRESULT Apply();

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The dispatch id of a field's property (by its name, else its alias); DISPID_UNKNOWN if none.
    DISPID Resolve(const char* name) const;
    HRESULT LoadField(const QXPageField& f);
    HRESULT ApplyField(const QXPageField& f);

    std::vector<QXPageField> m_fields;
    UINT m_nCaptionId;
    ComPtr<IDispatch> m_object;
    HWND m_hWnd = nullptr;
};
