/*
 * Turns one line of a news list into an article and formats its headline for display. ParseText
 * resets the article and fills the fields before it calls CleanLink and UpdateTimeText, which work
 * on the link and time just stored. The short and the wrapped form both start from
 * PreparedHeadline, which works on a copy, so the stored headline never changes. The display time
 * depends on the current clock and is therefore rebuilt after loading instead of being stored.
 */
#include "foundation/market/NewsArticle.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "foundation/base/StringHelpers.h"
#include "foundation/files/FileHeader.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/Clock.h"

namespace {

constexpr int kVersion = 1;
constexpr int kFieldCount = 6;
constexpr int kWrapMargin = 30;
constexpr int64_t kOneDay = 86400;

// The first six TAB-separated fields, trimmed; later fields are ignored.
std::array<CString, kFieldCount> SplitFields(const CString& line)
{
    std::array<CString, kFieldCount> fields;
    int start = 0;
    for (int i = 0; i < kFieldCount && start >= 0; ++i) {
        const int tab = line.Find('\t', start);
        fields[static_cast<size_t>(i)] = tab >= 0 ? line.Mid(start, tab - start) : line.Mid(start);
        fields[static_cast<size_t>(i)].Trim();
        // A start of -1 marks the line as used up and ends the loop. A line with only two fields
        // leaves the other four empty, which makes ParseText refuse it.
        start = tab >= 0 ? tab + 1 : -1;
    }
    return fields;
}

} // namespace

CNewsArticle::CNewsArticle()
{
    Reset();
}

// The index stays at -1 and the note stays empty through their member initialisers. Assignment is
// defaulted and does copy both.
CNewsArticle::CNewsArticle(const CNewsArticle& other)
    : m_KeyText(other.m_KeyText), m_Link(other.m_Link), m_Headline(other.m_Headline),
      m_TimeText(other.m_TimeText), m_Time(other.m_Time), m_Source(other.m_Source),
      m_Symbols(other.m_Symbols), m_Line(other.m_Line), m_Flag(other.m_Flag)
{}

bool CNewsArticle::operator==(const CNewsArticle& other) const
{
    return m_Time == other.m_Time && m_KeyText == other.m_KeyText && m_Link == other.m_Link &&
           m_Headline == other.m_Headline;
}

void CNewsArticle::Reset()
{
    m_Flag = 0;
    m_Time = CTime();
    m_Headline = "na";
    m_KeyText.Empty();
    m_Link.Empty();
    m_TimeText.Empty();
    m_Source.Empty();
    m_Symbols.Empty();
    m_Line.Empty();
    m_Index = -1;
}

BOOL CNewsArticle::ParseText(CString line, BOOL allowPaid)
{
    // This test comes before Reset, so a refused paid line leaves the article as it was. A line
    // refused for an empty field leaves it reset, with the headline "na".
    if (!allowPaid && line.Find("[$$]") >= 0) return FALSE;
    line.Replace("[external] ", "");
    Reset();
    const std::array<CString, kFieldCount> fields = SplitFields(line);
    for (const CString& field : fields) {
        if (field.IsEmpty()) return FALSE;
    }
    m_Line = line;
    m_KeyText = fields[0];
    m_Link = fields[1];
    m_Headline = fields[2];
    m_Time = CTime(static_cast<__time64_t>(std::strtoll(fields[3], nullptr, 10)));
    m_Source = fields[4];
    m_Source.TrimLeft("at ");
    m_Symbols = fields[5];
    m_Symbols.MakeUpper();
    CleanLink();
    UpdateTimeText();
    // A link that ends with its first "*" is empty after cleaning. The result is then FALSE
    // although the other fields are already filled.
    return m_Link.IsEmpty() ? FALSE : TRUE;
}

void CNewsArticle::CleanLink()
{
    const int star = m_Link.Find('*');
    // A link without a star is kept exactly as it came and is not unescaped.
    if (star < 0) return;
    m_Link = m_Link.Mid(star + 1);
    UnescapeWebText(m_Link);
}

void CNewsArticle::UpdateTimeText()
{
    // Compared this way round, an archived time near either end of the range cannot overflow.
    const bool olderThanADay = m_Time.GetTime() < QxNow() - kOneDay;
    // The comparison is strict: an article exactly 86400 seconds old still shows its time of day.
    m_TimeText = olderThanADay ? FormatDate(m_Time, 0) : FormatTimeOfDay(m_Time, 0, 1);
}

CString CNewsArticle::PreparedHeadline() const
{
    CString text = m_Headline;
    text.Replace("\xE2\x80\x99", "'");
    text.Replace("\xE2\x80\x98", "'");
    text.Trim();
    // The cut is made at the first colon, so "Acme: Q1: profit up" becomes "Q1: profit up". A
    // headline that ends with its only colon becomes empty.
    const int colon = text.Find(':');
    if (colon >= 0) {
        text = text.Mid(colon + 1);
        text.Trim();
    }
    return text;
}

CString CNewsArticle::GetShortText(int maxLength) const
{
    CString text = PreparedHeadline();
    // With maxLength 10, a 12-character headline keeps 7 characters and gets the three dots, 10 in
    // all. A negative maxLength means no limit.
    if (maxLength >= 0 && text.GetLength() > maxLength) text = text.Left(maxLength - 3) + "...";
    return text;
}

CString CNewsArticle::FormatWrapped(const TextWidthFunc& measure, const CRect& rect, CString prefix,
                                    BOOL prefixFirstLine, int maxLength) const
{
    if (!measure) return GetShortText(maxLength);
    CString remaining = PreparedHeadline();
    if (remaining.IsEmpty()) return CString();
    const int prefixWidth = measure(prefix);
    // A prefix that measures 0 gives the short text instead of a wrapped one.
    if (prefixWidth == 0) return GetShortText(maxLength);
    // A rectangle 300 wide with a prefix of 40 leaves 300 - 40 - 60 = 200 for the text of a line.
    const int available = rect.Width() - prefixWidth - 2 * kWrapMargin;

    CString wrapped;
    bool firstLine = true;
    while (!remaining.IsEmpty()) {
        if (!firstLine || prefixFirstLine) wrapped += prefix;
        firstLine = false;
        int fits = 0;
        while (fits < remaining.GetLength() && measure(remaining.Left(fits + 1)) < available)
            ++fits;
        // The search includes the first character that did not fit, so a word ending exactly at
        // the limit stays whole. In "profit up today" with 9 characters fitting, the blank at 9
        // gives "profit up"; with 8 fitting, the blank at 6 gives "profit". Without a usable blank
        // the word itself is broken.
        const int blank = fits < remaining.GetLength() ? remaining.Left(fits + 1).ReverseFind(' ') : -1;
        // A line holds one character at least, however narrow the rectangle.
        const int length = blank > 0 ? blank : std::max(fits, 1);
        if (length >= remaining.GetLength()) {
            wrapped += remaining;
            break;
        }
        wrapped += remaining.Left(length) + "\n";
        // Only the line's own text leaves the headline; a repeat of it later stays.
        remaining = remaining.Mid(length);
        remaining.TrimLeft();
    }
    return wrapped;
}

void CNewsArticle::Serialize(CArchive& ar)
{
    int version = kVersion;
    SerializeRangedInt(ar, version, TRange<int>(kVersion, kVersion), 1, "CNewsArticle");
    if (ar.IsStoring()) {
        // Loading must read the fields in this same order. The source line, index and note are not
        // stored, and loading leaves them as they are.
        ar << m_Time << m_KeyText << m_Link << m_Headline << m_Source << m_Symbols << m_Flag;
        return;
    }
    ar >> m_Time >> m_KeyText >> m_Link >> m_Headline >> m_Source >> m_Symbols >> m_Flag;
    UpdateTimeText();
}
