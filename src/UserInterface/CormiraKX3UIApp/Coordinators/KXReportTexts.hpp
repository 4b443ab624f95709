#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Reporting/ReportTextSource.hpp"

// The translated texts the documentation task puts in its reports, by
// string object id. The user interface fills them as the terminal answers
// while the documentation task may be generating a report, so the task never
// reads a map being written: each change replaces the whole map, and a
// reader holds on to the snapshot it took for as long as it needs it.
class KXReportTexts : public ReportTextSource {
public:
    KXReportTexts();
    KXReportTexts(const KXReportTexts&) = delete;
    KXReportTexts& operator=(const KXReportTexts&) = delete;

    // Any thread.
    std::shared_ptr<const Map> Snapshot() const override;
    void Replace(Map texts);

private:
    mutable std::mutex m_lock;
    std::shared_ptr<const Map> m_texts;
};
