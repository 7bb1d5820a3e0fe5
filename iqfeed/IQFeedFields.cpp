/*
 * Cuts one feed line into NUL-terminated fields inside a reused buffer and reads them as text or
 * numbers. Split must run first: it refills the buffer and the start and length tables that the
 * accessors index, so pointers and views into an earlier line end with the next call. Numbers take
 * a fast path and fall back to the C library for unusual text.
 */
#include "iqfeed/IQFeedFields.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

int CIQFeedFields::Split(std::string_view line, int maximum)
{
    line = TrimLineEnd(line);
    m_lineLength = static_cast<int>(line.size());
    m_buffer.assign(line.data(), line.size());
    m_starts.clear();
    m_lengths.clear();
    if (maximum <= 0) return 0;
    size_t start = 0;
    m_starts.push_back(0);
    char* const text = m_buffer.data();
    const size_t size = m_buffer.size();
    const size_t wanted = static_cast<size_t>(maximum);
    // The scan starts at 1, so a comma at index 0 opens no field. With a maximum of 2, "Q,A,B"
    // gives "Q" and "A,B", as the loop ends once the second start is stored.
    for (size_t i = 1; i < size && m_starts.size() < wanted; ++i) {
        if (text[i] != ',') continue;
        text[i] = '\0';
        m_lengths.push_back(static_cast<int>(i - start));
        start = i + 1;
        m_starts.push_back(static_cast<int>(start));
    }
    // Closes the field still open, so both tables have equal length; an empty line yields one
    // empty field.
    m_lengths.push_back(static_cast<int>(m_buffer.size() - start));
    return GetCount();
}

const char* CIQFeedFields::operator[](int index) const
{
    if (index < 0 || index >= GetCount()) return "";
    return m_buffer.c_str() + m_starts[static_cast<size_t>(index)];
}

int CIQFeedFields::Length(int index) const
{
    return index < 0 || index >= GetCount() ? 0 : m_lengths[static_cast<size_t>(index)];
}

int CIQFeedFields::Offset(int index) const
{
    return index < 0 || index >= GetCount() ? -1 : m_starts[static_cast<size_t>(index)];
}

namespace {

// Digits with at most one point and an optional leading minus, nothing else: the numbers of a
// stream line, which std::from_chars reads to the same value as the C library, only faster.
bool IsPlainDecimal(std::string_view text)
{
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    bool point = false, digit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

} // namespace

int CIQFeedFields::Int(int index) const
{
    const std::string_view text = View(index);
    int value = 0;
    // from_chars stops at the point of "12.5", so the end test fails and atoi answers 12.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) return value;
    return std::atoi((*this)[index]); // signs, spaces, trailing text, overflow: as atoi has them
}

float CIQFeedFields::Float(int index) const
{
    return static_cast<float>(Double(index));
}

double CIQFeedFields::Double(int index) const
{
    const std::string_view text = View(index);
    if (IsPlainDecimal(text)) {
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size()) return value;
    }
    return std::atof((*this)[index]);
}
