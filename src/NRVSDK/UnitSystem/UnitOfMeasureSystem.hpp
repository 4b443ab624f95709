#pragma once

#include <map>
#include <string>

class UnitOfMeasure;
class UnitSystemManager;

// A named set of units ("umsMetric", "umsEnglish", "umsMixed" ...). Membership
// is recorded on both sides: here and in the unit's own set of systems.
class UnitOfMeasureSystem {
public:
    using UnitMap = std::map<std::string, UnitOfMeasure*>;

    UnitOfMeasureSystem(UnitSystemManager* manager, std::string domainId, std::string name,
                        std::string label);
    ~UnitOfMeasureSystem();
    UnitOfMeasureSystem(const UnitOfMeasureSystem&) = delete;
    UnitOfMeasureSystem& operator=(const UnitOfMeasureSystem&) = delete;

    const std::string& GetDomainId() const { return m_domainId; }
    std::string GetLabel() const;
    std::string GetName() const;
    std::string GetLanguage() const;
    UnitSystemManager* GetManager() const { return m_manager; }
    void SetName(std::string name);
    void SetLabel(std::string label);
    void SetLanguage(std::string language);

    bool Contains(const UnitOfMeasure* unit) const;
    void AddUnitOfMeasure(UnitOfMeasure* unit);
    // Copy of the member units by domain id.
    UnitMap GetUnitsOfMeasure() const;

private:
    friend class UnitOfMeasure;
    void InsertUnit(UnitOfMeasure* unit);

    const std::string m_domainId;
    std::string m_name;
    std::string m_language;
    std::string m_label;
    UnitSystemManager* m_manager;
    UnitMap m_units;
};
