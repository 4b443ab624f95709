#pragma once

#include <map>
#include <string>

#include "PoolDefinition.hpp"

namespace poolgen {

// One source file read through the program's own XML tokenizer, handed on
// as elements with their attributes and the line each starts on.
class PoolXmlDocument {
public:
    virtual ~PoolXmlDocument() = default;

    // False when the file cannot be read or is not well-formed XML; the
    // reason is in the diagnostics.
    bool Read(const std::string& path, Diagnostics& diagnostics);

protected:
    virtual void OnStart(const std::string& element, const std::map<std::string, std::string>& attributes,
                         const SourcePlace& place) = 0;
    virtual void OnText(const std::string& text) = 0;
    virtual void OnEnd(const std::string& element) = 0;

private:
    friend struct PoolXmlCallbacks;
    int LineOf(const char* position);

    const char* m_text = nullptr;
    const char* m_counted = nullptr;
    int m_line = 1;
    std::string m_path;
};

} // namespace poolgen
