// Test helper: IQFeed lines built field by field.
#pragma once

#include <map>
#include <string>
#include <vector>

// Fields not set stay empty but keep their commas: letter "Q", four fields and Set(2, "x") give
// "Q,,x,".
class LineBuilder {
public:
    LineBuilder(const char* letter, int fieldCount) : m_fields(static_cast<size_t>(fieldCount))
    {
        // Needs a fieldCount of at least 1.
        m_fields[0] = letter;
    }
    LineBuilder& Set(int index, std::string value)
    {
        // at() throws on an index beyond fieldCount.
        m_fields.at(static_cast<size_t>(index)) = std::move(value);
        return *this;
    }
    std::string Text() const
    {
        std::string line;
        for (size_t i = 0; i < m_fields.size(); ++i)
            line += (i ? "," : "") + m_fields[i];
        return line;
    }

private:
    std::vector<std::string> m_fields;
};
