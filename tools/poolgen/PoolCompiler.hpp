#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "PoolDefinition.hpp"

namespace poolgen {

using Bytes = std::vector<std::uint8_t>;

// What one pool's sources make: the pool file (every object, English texts),
// one file per language with the objects whose texts are keys again in that
// language, the VT+ file and the header of typed ids.
struct CompiledPool {
    PoolSettings settings;
    Bytes base;
    std::map<std::string, Bytes> languages;
    Bytes vtPlus;
    std::string header;
};

// Gives every object its id, builds each record with the one record writer
// and checks what the terminal, or the user interface behind it, would
// otherwise only find at run time. Texts must include English ("en").
class PoolCompiler {
public:
    PoolCompiler(PoolDefinition& pool, const std::vector<LanguageTexts>& texts, Diagnostics& diagnostics)
        : m_pool(pool), m_texts(texts), m_diagnostics(diagnostics)
    {
    }

    // False with the reasons in the diagnostics.
    bool Compile(CompiledPool& out);

    // "Name.iop" gives "Name.de.iop" and "Name.vtp", as the loaders look for them.
    static std::string LanguageFileName(const std::string& poolFile, const std::string& code);
    static std::string VTPlusFileName(const std::string& poolFile);

private:
    friend class ObjectEncoder;

    bool CheckNames();
    void AssignIds();
    const SourceObject* Find(const std::string& name) const;
    const LanguageTexts* English() const;
    Bytes Message(const SourceMessage& message) const;
    std::string Header() const;

    PoolDefinition& m_pool;
    const std::vector<LanguageTexts>& m_texts;
    Diagnostics& m_diagnostics;
    std::map<std::string, std::size_t> m_byName;
};

} // namespace poolgen
