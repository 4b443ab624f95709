#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One SQL statement of the task data database: text made only of constant
// pieces (keywords, the schema's table and column names) and "?" parameters,
// with the value of every parameter kept beside it. Values from files,
// messages or the operator are always bound, never spliced into the text, so
// no value can change what the statement does.
class TaskDataStatement {
public:
    using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

    TaskDataStatement() = default;
    // A whole statement of constant text.
    explicit TaskDataStatement(const char* constantSql) : m_sql(constantSql) {}

    // Constant text only: never text that came from outside.
    TaskDataStatement& Append(std::string_view constantSql);

    // Each appends "?" and binds the value to it.
    TaskDataStatement& AppendInteger(std::int64_t value);
    TaskDataStatement& AppendReal(double value);
    TaskDataStatement& AppendText(std::string value);
    TaskDataStatement& AppendNull();

    // Room for this many values (and their "?, "), so that building a long
    // statement does not grow its buffers step by step.
    void Reserve(std::size_t values);

    const std::string& Sql() const { return m_sql; }
    const std::vector<Value>& Values() const { return m_values; }
    bool Empty() const { return m_sql.empty(); }
    void Clear();

private:
    std::string m_sql;
    std::vector<Value> m_values;
};

// The statement with each value spliced in as its literal ("%lld", "%.9f",
// text between single quotes with every quote doubled, NULL): the form the
// statement once had, for logs and tests only. Never run it.
std::string RenderSqlLiteral(const TaskDataStatement& statement);
