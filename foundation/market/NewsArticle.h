// CNewsArticle: one news headline of a security as a downloaded news list delivered it, with
// its display time and the shortened and word-wrapped forms the portfolio's pop-ups show.
#pragma once

#include <functional>

#include "platform/core/Archive.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/core/wintypes.h"

class CNewsArticle {
public:
    // The width of a text in pixels, in the font the wrapped form will be drawn with.
    using TextWidthFunc = std::function<int(const CString& text)>;

    CNewsArticle();
    // The copy starts without the owner's index and note.
    CNewsArticle(const CNewsArticle& other);
    CNewsArticle& operator=(const CNewsArticle& other) = default;
    ~CNewsArticle() = default;
    // Same time, key text, link and headline.
    bool operator==(const CNewsArticle& other) const;

    // Empties every field but the note; the headline becomes "na".
    void Reset();
    // A news line of six TAB-separated fields: key text, link, headline, time, source,
    // symbols. FALSE for another count of non-empty fields, for a paid article unless
    // allowPaid, and when no link is left.
    BOOL ParseText(CString line, BOOL allowPaid);
    // The link keeps only its unescaped text after the first "*".
    void CleanLink();
    // The date for an article older than a day, else its time of day.
    void UpdateTimeText();
    // The headline without a leading "Company:" part, cut to maxLength with "...".
    CString GetShortText(int maxLength) const;
    // The headline broken into lines narrower than the rectangle (less the prefix and 30
    // pixels each side), each line after "\n" and behind the prefix (the first line only with
    // prefixFirstLine). Without a width function, the short text.
    CString FormatWrapped(const TextWidthFunc& measure, const CRect& rect, CString prefix,
                          BOOL prefixFirstLine, int maxLength) const;
    void Serialize(CArchive& ar);

    CString m_KeyText;
    CString m_Link;
    CString m_Headline;
    CString m_TimeText;
    CTime m_Time;
    CString m_Source;
    CString m_Symbols;
    CString m_Line;
    int m_Flag = 0;
    int m_Index = -1;
    CString m_Note;

private:
    CString PreparedHeadline() const;
};
