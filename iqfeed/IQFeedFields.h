// CIQFeedFields: one IQFeed line cut into its comma-separated fields, field 0 being the message
// letter. The fields are NUL-terminated copies in a buffer that is reused from line to line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CIQFeedFields {
public:
    // A trailing carriage return is no part of the last field. Commas after the last wanted
    // field stay inside it. Answers the number of fields found, at most `maximum`.
    int Split(std::string_view line, int maximum);

    int GetCount() const { return static_cast<int>(m_starts.size()); }
    // An empty text for a field beyond the count.
    const char* operator[](int index) const;
    int Length(int index) const;
    std::string_view View(int index) const { return {(*this)[index], static_cast<size_t>(Length(index))}; }
    // Where the field begins in the line, -1 beyond the count.
    int Offset(int index) const;
    // The line's length without its trailing carriage return.
    int LineLength() const { return m_lineLength; }

    int Int(int index) const;
    float Float(int index) const;
    double Double(int index) const;
    bool StartsWith(int index, std::string_view prefix) const { return View(index).starts_with(prefix); }

private:
    std::string m_buffer;
    std::vector<int> m_starts;
    std::vector<int> m_lengths;
    int m_lineLength = 0;
};

// The line without a trailing carriage return.
inline std::string_view TrimLineEnd(std::string_view line)
{
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}
