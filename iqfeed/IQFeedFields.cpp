#include "iqfeed/IQFeedFields.h"

#include <cstdlib>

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
    for (size_t i = 1; i < m_buffer.size() && static_cast<int>(m_starts.size()) < maximum; ++i) {
        if (m_buffer[i] != ',') continue;
        m_buffer[i] = '\0';
        m_lengths.push_back(static_cast<int>(i - start));
        start = i + 1;
        m_starts.push_back(static_cast<int>(start));
    }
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

int CIQFeedFields::Int(int index) const
{
    return std::atoi((*this)[index]);
}

float CIQFeedFields::Float(int index) const
{
    return static_cast<float>(std::atof((*this)[index]));
}

double CIQFeedFields::Double(int index) const
{
    return std::atof((*this)[index]);
}
