#pragma once

#include "RepresentationSystem/ILoadable.hpp"

#include <cstdint>
#include <map>
#include <string>

class Representation;
class UnitSystemManager;
class XMLPatternNode;

// The one catalogue of variable and defined representations, keyed by domain
// tag, read from "RepresentationSystemBase.xml" and relabelled from
// "RepresentationSystem.<language>.xml" in the versioned "KX3Applications"
// folder of the system flash. Representations are only ever added while the
// base file loads and live until the catalogue is destroyed, so values and
// messages hold plain pointers to them. The catalogue has no lock: after
// start-up only texts change, and those are guarded by the representations.
class RepresentationManager : public ILoadable {
public:
    using Catalogue = std::map<std::uint32_t, Representation*>;

    // units: the unit catalogue the files refer to; null means the program's
    // (UnitSystemManager::GetManager), looked up when a file is loaded.
    explicit RepresentationManager(UnitSystemManager* units = nullptr);
    ~RepresentationManager() override;
    RepresentationManager(const RepresentationManager&) = delete;
    RepresentationManager& operator=(const RepresentationManager&) = delete;

    // The program's catalogue, created and loaded with the base file on first use.
    static RepresentationManager* GetManager();
    // Makes manager the program's catalogue without loading anything and
    // returns the previous one; ownership stays with the caller. For tools and
    // tests that build a catalogue on a unit system of their own.
    static RepresentationManager* Install(RepresentationManager* manager);

    // Reads the base file (translation false) or the translation file of the
    // language. SC_SUCCESS when the file was read to its end (or a translation
    // file is missing), SC_PARAMETER_ERROR for a language code that is not
    // two letters, SC_FILE_OPEN_ERROR / SC_FILE_READ_ERROR when the file could
    // not be read, SC_FAIL when the parse stopped early.
    std::int32_t Load(bool translation, const char* languageCode) override;

    Representation* FindRepresentation(std::uint32_t domainTag) const;
    Representation* GetRepresentation(std::uint32_t domainTag) const { return FindRepresentation(domainTag); }
    Representation* FindRepresentationById(const std::string& domainId) const;
    bool AddRepresentation(Representation* representation);
    const Catalogue& GetCatalogue() const { return m_catalogue; }

    std::string GetLanguage() const { return m_language; }
    std::string GetSchemaVersion() const { return m_schemaVersion; }
    std::string GetSchemaVersionMajor() const { return m_schemaMajor; }
    std::string GetSchemaVersionMinor() const { return m_schemaMinor; }
    std::string GetContentVersion() const { return m_contentVersion; }
    std::string GetContentVersionMajor() const { return m_contentMajor; }
    std::string GetContentVersionMinor() const { return m_contentMinor; }
    // The content version, as the setup data and the spatial catalog record it.
    std::string GetVersionMajor() const { return m_contentMajor; }
    std::string GetVersionMinor() const { return m_contentMinor; }

    const std::string& GetNamespace() const { return m_namespace; }
    const std::string& GetNamespacePrefix() const { return m_namespacePrefix; }

    UnitSystemManager* GetUnitSystemManager() const;

    static std::int32_t OnPatternMatched(std::int32_t patternId, XMLPatternNode* root,
                                         XMLPatternNode* current, void* userData, std::int32_t* abort);

    // File names; false for a language code that is not exactly two letters.
    static std::string BaseFileName();
    static bool TranslationFileName(const char* languageCode, std::string& name);

private:
    struct LoadContext;
    class ElementLoader;
    friend class ElementLoader;

    std::string m_namespace;
    std::string m_namespacePrefix;
    Catalogue m_catalogue;
    std::string m_language;
    std::string m_schemaVersion;
    std::string m_schemaMajor;
    std::string m_schemaMinor;
    std::string m_contentVersion;
    std::string m_contentMajor;
    std::string m_contentMinor;
    UnitSystemManager* m_units;
};

// Called once by the system manager's cold boot (after the unit system) and
// shut-down; both return 0.
int RepresentationManagerCreate();
int RepresentationManagerDestroy();
