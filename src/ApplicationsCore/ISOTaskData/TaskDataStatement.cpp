#include "ISOTaskData/TaskDataStatement.hpp"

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

void TaskDataStatement::Clear()
{
    m_sql.clear();
    m_values.clear();
}
