#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Reporting/ReportTaskData.hpp"
#include "Reporting/ReportingDBAccess.hpp"

class BDC_SetupRoot;
class ReportTextSource;
class TaskElement;

// Turns one task of the task data database into its report files in the
// folder "Reporting" of the application medium, lists the tasks that can be
// reported and removes the folder. It owns no thread: the documentation
// task calls it from its own.
class Reporting {
public:
    // The longest report path: 259 characters less the
    // extension ".csv" or ".pdf".
    static constexpr std::size_t kMaxReportPath = 259 - 4;

    Reporting() = default;
    virtual ~Reporting() = default;
    Reporting(const Reporting&) = delete;
    Reporting& operator=(const Reporting&) = delete;

    // The texts of the user interface's current language; not owned.
    void SetReportTextSource(const ReportTextSource* source) { m_textSource = source; }
    const ReportTextSource* GetReportTextSource() const { return m_textSource; }

    // Every int result is 0 for success.
    int GetReportDestination(std::string& path) const;
    // The files' path without extension; empty, with a nonzero result, when
    // it cannot lie inside the report folder.
    int GetReportSpecification(std::string& reportPath, const TaskReportData& record) const;
    virtual int GetAllReports(std::vector<std::unique_ptr<TaskElement>>& tasks);
    // The task's child lists are reloaded. 0 also when the task is null or
    // cannot be reported.
    virtual int GenerateReport(TaskElement* task, BDC_SetupRoot* setupRoot);
    virtual int CleanUpAllReports();

protected:
    // Writes the files of one report from its record.
    virtual void WriteReport(const TaskReportData& record, const ReportTexts& texts, const std::string& reportPath);

private:
    const ReportTextSource* m_textSource = nullptr;
    ReportingDBAccess m_dbAccess;
};

// A name part of a report file name: path separators, "..", control
// characters and the characters no file name may hold become "_".
std::string ReportSafeName(const std::string& name);
