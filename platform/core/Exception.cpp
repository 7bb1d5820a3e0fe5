/*
 * Supplies the error texts of the exception classes and throws them by value through small
 * helpers. GetErrorMessage and what both go through the virtual GetErrorText, so a derived class
 * changes its message with that one override.
 */
#include "platform/core/Exception.h"

#include <cstring>

CException::~CException() = default;

BOOL CException::GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext) *helpContext = 0;
    const CString text = GetErrorText();
    if (buffer && maxChars > 0) {
        // One place is kept for the NUL: a maxChars of 4 copies "Out" from "Out of memory."
        const size_t n = std::min(static_cast<size_t>(text.GetLength()), static_cast<size_t>(maxChars - 1));
        std::memcpy(buffer, text.GetString(), n);
        buffer[n] = '\0';
    }
    return text.IsEmpty() ? FALSE : TRUE;
}

CString CException::GetErrorText() const
{
    return {};
}

const char* CException::what() const noexcept
{
    // An exception leaving a noexcept function would end the program. Keeping the text in m_what
    // keeps the returned pointer valid after the return.
    try {
        m_what = GetErrorText().str();
    } catch (...) {
        m_what.clear();
    }
    return m_what.c_str();
}

CString CMemoryException::GetErrorText() const
{
    return "Out of memory.";
}
CString CNotSupportedException::GetErrorText() const
{
    return "Unsupported operation was attempted.";
}
CString CUserException::GetErrorText() const
{
    return {};
}

CString COleException::GetErrorText() const
{
    if (!m_text.IsEmpty()) return m_text;
    CString s;
    s.Format("OLE error 0x%08X", static_cast<unsigned>(m_sc));
    return s;
}

// An invalid-argument exception is a COleException and so yields E_INVALIDARG; a null pointer
// fails every cast and yields E_UNEXPECTED.
SCODE COleException::Process(const CException* e)
{
    if (const auto* ole = dynamic_cast<const COleException*>(e)) return ole->m_sc;
    if (dynamic_cast<const CMemoryException*>(e)) return E_OUTOFMEMORY;
    if (dynamic_cast<const CNotSupportedException*>(e)) return E_NOTIMPL;
    return E_UNEXPECTED;
}

void AfxThrowMemoryException()
{
    throw CMemoryException();
}
void AfxThrowNotSupportedException()
{
    throw CNotSupportedException();
}
void AfxThrowUserException()
{
    throw CUserException();
}
void AfxThrowOleException(SCODE sc)
{
    throw COleException(sc);
}
void AfxThrowInvalidArgException()
{
    throw CInvalidArgException();
}
