#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Where a report finds its label texts in the current language. The user
// interface replaces its table while a report may be running, so a report
// takes one snapshot and keeps to it.
class ReportTextSource {
public:
    using Map = std::map<std::uint16_t, std::string>;

    virtual ~ReportTextSource() = default;
    // Any thread.
    virtual std::shared_ptr<const Map> Snapshot() const = 0;
};
