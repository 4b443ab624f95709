/*
 * Collects SQL text together with the values to bind to it. Each value append adds one question
 * mark and one entry to the value list, so the nth mark belongs to the nth value. RenderSqlLiteral
 * walks both in step to produce readable text.
 */
#include "ISOTaskData/TaskDataStatement.hpp"

#include <cstdio>
#include <utility>

TaskDataStatement& TaskDataStatement::Append(std::string_view constantSql)
{
    m_sql.append(constantSql);
    return *this;
}

TaskDataStatement& TaskDataStatement::AppendInteger(std::int64_t value)
{
    m_sql.push_back('?');
    m_values.emplace_back(value);
    return *this;
}

TaskDataStatement& TaskDataStatement::AppendReal(double value)
{
    m_sql.push_back('?');
    m_values.emplace_back(value);
    return *this;
}

TaskDataStatement& TaskDataStatement::AppendText(std::string value)
{
    m_sql.push_back('?');
    m_values.emplace_back(std::move(value));
    return *this;
}

TaskDataStatement& TaskDataStatement::AppendNull()
{
    m_sql.push_back('?');
    m_values.emplace_back(std::monostate{});
    return *this;
}

void TaskDataStatement::Reserve(std::size_t values)
{
    // Three characters per value cover a mark with its comma and blank; 64 more leave room for the
    // constant text.
    m_sql.reserve(m_sql.size() + 64 + 3 * values);
    m_values.reserve(m_values.size() + values);
}

void TaskDataStatement::Clear()
{
    m_sql.clear();
    m_values.clear();
}

std::string RenderSqlLiteral(const TaskDataStatement& statement)
{
    std::string text;
    std::size_t next = 0;
    for (const char c : statement.Sql()) {
        // A question mark with no value left is copied as it stands.
        if (c != '?' || next >= statement.Values().size()) {
            text.push_back(c);
            continue;
        }
        const TaskDataStatement::Value& value = statement.Values()[next++];
        // Large enough for the biggest double, which has 309 digits before the point.
        char number[400];
        if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            std::snprintf(number, sizeof number, "%lld", static_cast<long long>(*integer));
            text += number;
        } else if (const auto* real = std::get_if<double>(&value)) {
            // Nine decimals are kept, so 1.5 gives 1.500000000 and finer digits are lost.
            std::snprintf(number, sizeof number, "%.9f", *real);
            text += number;
        } else if (const auto* string = std::get_if<std::string>(&value)) {
            text.push_back('\'');
            for (const char s : *string) {
                text.push_back(s);
                // Quotes are doubled as SQL requires: it's becomes 'it''s'.
                if (s == '\'')
                    text.push_back('\'');
            }
            text.push_back('\'');
        } else {
            text += "NULL";
        }
    }
    return text;
}
