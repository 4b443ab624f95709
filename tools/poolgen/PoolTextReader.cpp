#include "PoolTextReader.hpp"

#include <cctype>
#include <filesystem>

namespace poolgen {

bool PoolTextReader::ReadFile(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    // "Text.de.xml": the two letters between the dots.
    if (name.size() != 11 || name.compare(0, 5, "Text.") != 0 || name.compare(7, 4, ".xml") != 0 ||
        !std::islower(static_cast<unsigned char>(name[5])) || !std::islower(static_cast<unsigned char>(name[6]))) {
        m_diagnostics.Error({path, 0}, "a text file is named \"Text.<ll>.xml\" with a two-letter language code");
        return false;
    }
    m_texts.code = name.substr(5, 2);
    m_texts.file = path;
    return Read(path, m_diagnostics);
}

void PoolTextReader::OnStart(const std::string& element, const std::map<std::string, std::string>& attributes,
                             const SourcePlace& place)
{
    ++m_depth;
    if (m_depth == 1 && element == "Texts" && attributes.empty())
        return;
    if (m_depth == 2 && element == "Text" && attributes.size() == 1 && attributes.count("key") == 1) {
        m_key = attributes.at("key");
        m_place = place;
        m_text.clear();
        if (m_texts.texts.count(m_key) != 0)
            m_diagnostics.Error(place, "text '" + m_key + "' is given twice; the first is at " +
                                           m_texts.texts[m_key].place.Text());
        return;
    }
    m_diagnostics.Error(place, "expected <Texts> holding <Text key=\"...\">, not <" + element + ">");
}

void PoolTextReader::OnText(const std::string& text)
{
    if (m_depth == 2)
        m_text += text;
}

void PoolTextReader::OnEnd(const std::string& element)
{
    if (m_depth == 2 && element == "Text" && !m_key.empty() && m_texts.texts.count(m_key) == 0)
        m_texts.texts[m_key] = {m_text, m_place};
    if (m_depth == 2)
        m_key.clear();
    --m_depth;
}

} // namespace poolgen
