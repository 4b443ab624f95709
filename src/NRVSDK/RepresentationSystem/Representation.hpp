#pragma once

#include "OSWrapper/StatusCodes.hpp"

#include <cstdint>
#include <string>

class RepresentationManager;

// What every kind of representation has: its two identities (the numeric
// domain tag code and messages use, the domain id string the files use) and
// its texts in the current language. Tags, ids and the manager never change
// after loading; a language change rewrites the texts while other tasks may
// read them, so the texts are read and written under one shared lock and
// handed out as copies.
class Representation {
public:
    Representation();
    virtual ~Representation();
    Representation(const Representation&) = delete;
    Representation& operator=(const Representation&) = delete;

    StatusCode Initialize(RepresentationManager* manager, const std::string& domainId,
                          std::uint32_t domainTag);

    const std::string& GetDomainId() const { return m_domainId; }
    std::uint32_t GetDomainTag() const { return m_domainTag; }
    RepresentationManager* GetManager() const { return m_manager; }
    bool IsInitialized() const { return m_initialized; }

    std::string GetName() const;
    std::string GetDescription() const;
    std::string GetNameLanguage() const;
    void SetName(const std::string& name);
    void SetDescription(const std::string& description);
    void SetNameLanguage(const std::string& language);

protected:
    void SetInitialized(bool initialized) { m_initialized = initialized; }
    // Reads and writes of every representation's translatable texts.
    static std::string ReadText(const std::string& field);
    static void WriteText(std::string& field, const std::string& value);

private:
    std::string m_domainId;
    std::uint32_t m_domainTag = 0;
    std::string m_description;
    std::string m_name;
    std::string m_nameLanguage;
    RepresentationManager* m_manager = nullptr;
    bool m_initialized = false;
};
