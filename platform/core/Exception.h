// The exception classes of the Windows form. They may cross a module boundary, so they are
// visible by default and their type information lives here.
#pragma once

#include <exception>

#include "platform/core/String.h"

#define QX_EXPORT __attribute__((visibility("default")))

class QX_EXPORT CException : public std::exception {
public:
    CException() = default;
    ~CException() override;
    // Copies the exception's text into the caller's buffer (always terminated); FALSE when
    // the exception has no text.
    virtual BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const;
    virtual CString GetErrorText() const;
    // Exceptions are values here; Delete stays for code written for heap-allocated ones.
    void Delete() {}
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

class QX_EXPORT CMemoryException : public CException {
public:
    CString GetErrorText() const override;
};

class QX_EXPORT CNotSupportedException : public CException {
public:
    CString GetErrorText() const override;
};

class QX_EXPORT CUserException : public CException {
public:
    CString GetErrorText() const override;
};

// Carries an HRESULT; raised for the invalid-argument and general-failure errors.
class QX_EXPORT COleException : public CException {
public:
    explicit COleException(SCODE sc = E_FAIL, CString text = {}) : m_sc(sc), m_text(std::move(text)) {}
    CString GetErrorText() const override;
    static SCODE Process(const CException* e);

    SCODE m_sc;
    CString m_text;
};

class QX_EXPORT CInvalidArgException : public COleException {
public:
    explicit CInvalidArgException(CString text = {}) : COleException(E_INVALIDARG, std::move(text)) {}
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowOleException(SCODE sc);
[[noreturn]] void AfxThrowInvalidArgException();
