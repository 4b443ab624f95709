#pragma once

#include <string>

#include "PoolXmlDocument.hpp"

namespace poolgen {

// Reads a language's texts, "Text.<ll>.xml": <Texts> holding one
// <Text key="..."> per text, its content the text in UTF-8.
class PoolTextReader : private PoolXmlDocument {
public:
    PoolTextReader(LanguageTexts& texts, Diagnostics& diagnostics) : m_texts(texts), m_diagnostics(diagnostics) {}

    // The language code comes from the file's name.
    bool ReadFile(const std::string& path);

private:
    void OnStart(const std::string& element, const std::map<std::string, std::string>& attributes,
                 const SourcePlace& place) override;
    void OnText(const std::string& text) override;
    void OnEnd(const std::string& element) override;

    LanguageTexts& m_texts;
    Diagnostics& m_diagnostics;
    int m_depth = 0;
    std::string m_key;
    SourcePlace m_place;
    std::string m_text;
};

} // namespace poolgen
