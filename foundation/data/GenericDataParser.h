// The delimited-text reader: a whole file (or a text in memory) in one buffer, handed out line by
// line and field by field. The delimiter switches between comma and tab by itself when the first
// line shows the other one.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CDataParserBase {
public:
    CDataParserBase() = default;
    CDataParserBase(const CDataParserBase&) = delete;
    CDataParserBase& operator=(const CDataParserBase&) = delete;
    virtual ~CDataParserBase() = default;
};

class CGenericDataParser : public CDataParserBase {
public:
    // Result codes of the read operations.
    enum : int {
        kOpenFailed = 0,
        kRead = 1,
        kAccessDenied = 6,
        kSharingViolation = 7,
        kNotFound = 8,
        kEmpty = 10,
    };

    // How a sharing violation is waited out: the first retry after 250 ms, each further one 50 ms
    // later, four retries in all.
    static constexpr int kShareRetries = 4;
    static constexpr DWORD kFirstRetryWait = 250;
    static constexpr DWORD kRetryWaitStep = 50;

    CGenericDataParser();
    ~CGenericDataParser() override;

    int LoadFile(LPCTSTR path, BOOL parseFirstLine);
    int LoadText(const char* text, int length, BOOL parseFirstLine);

    void SetDelimiter(LPCTSTR delimiter);
    CString GetDelimiter() const { return m_strDelimiter; }

    // The next line from the current position, without its line end; empty at the end.
    CString GetNextLine();
    // The same line as where it starts in GetText() and its length, without copying it.
    void GetNextLineSpan(int* start, int* length);
    // Hands the text over (one byte longer than it, zero-filled): the parser is empty afterwards.
    std::vector<char> TakeText();
    // The lines of the whole text: every line end counts one, and a last line without a line
    // end counts too. An empty text has no lines.
    int CountLines() const;
    // Field index of the line last split; empty when out of range.
    CString GetField(int index) const;
    // Splits a line into the fields array.
    void SplitLine(const CString& line);

    const char* GetText() const { return m_Text.data(); }
    int GetTextLength() const { return m_nTextLength; }
    int GetPosition() const { return m_nPosition; }
    BOOL AtEnd() const { return m_nPosition >= m_nTextLength; }

    // Replaces the wait between sharing-violation retries (tests record the waits instead).
    using WaitFunction = std::function<void(DWORD milliseconds)>;
    void SetRetryWait(WaitFunction wait) { m_Wait = std::move(wait); }

    CStringArray m_Fields;
    int m_nFieldCount = 0;
    CString m_strDelimiter = ",";
    int m_nDelimiterLength = 1;
    // 0: line reading skips empty lines; 1: empty lines come back as empty strings.
    int m_bKeepEmptyLines = 0;
    UINT m_nOpenFlags = 0x20; // read, deny write to others

private:
    int ReadWholeFile(LPCTSTR path);
    int AfterLoad(BOOL parseFirstLine);
    void CountFirstLineFields();
    void ClearText();

    std::vector<char> m_Text; // one byte longer than the text, zero-filled
    int m_nTextLength = 0;
    int m_nPosition = 0;
    // The first line feed at or after m_nFeedFrom (the text's length when there is none).
    int m_nFeedFrom = 0;
    int m_nNextFeed = -1;
    // The same for carriage returns: a text without any is searched for them once.
    int m_nReturnFrom = 0;
    int m_nNextReturn = -1;
    WaitFunction m_Wait;
};
