#pragma once

#include <cstdint>
#include <string>

#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// The load of a harvest or product application operation; callers find the
// concrete kind by a run-time type test.
class FDSRLoad {
public:
    virtual ~FDSRLoad() = default;

    bool GetLoadNumber(std::int32_t& number) const
    {
        number = m_loadNumber;
        return true;
    }
    bool SetLoadNumber(std::int32_t number)
    {
        m_loadNumber = number;
        return true;
    }

protected:
    FDSRLoad() = default;
    FDSRLoad(const FDSRLoad&) = default;
    FDSRLoad& operator=(const FDSRLoad&) = default;

private:
    std::int32_t m_loadNumber = 0;
};

class FDSRHarvestLoad : public FDSRLoad {
public:
    // Load type 1015/5078, no turn-out.
    FDSRHarvestLoad();
    FDSRHarvestLoad(const FDSRHarvestLoad&) = default;
    FDSRHarvestLoad& operator=(const FDSRHarvestLoad&) = default;

    bool GetControllerType(std::int32_t& type) const;
    bool SetControllerType(std::int32_t type);
    // False when no member is selected.
    bool GetLoadType(DefinedTypeValue& type) const;
    // Refuses a value without member.
    bool SetLoadType(const DefinedTypeValue& type);
    // False while the turn-out is not above 0.
    bool GetTurnOut(float& turnOut) const;
    bool SetTurnOut(float turnOut);
    // What is stored, -1 (none) included.
    float GetStoredTurnOut() const { return m_turnOut; }
    // False while the text is empty.
    bool GetModuleId(std::string& id) const;
    bool SetModuleId(const std::string& id);

private:
    std::int32_t m_controllerType = 0;
    DefinedTypeValue m_loadType;
    float m_turnOut = -1.0f;
    std::string m_moduleId;
};

class FDSRApplicationLoad : public FDSRLoad {
public:
    // 0 "seeds" (representation 28) and 0 "ac" (representation 16).
    FDSRApplicationLoad();
    FDSRApplicationLoad(const FDSRApplicationLoad&) = default;
    FDSRApplicationLoad& operator=(const FDSRApplicationLoad&) = default;

    // False without destination or without a stored value; the setters
    // refuse a number without value.
    bool GetQuantity(VariableNumber* quantity) const;
    bool SetQuantity(const VariableNumber& quantity);
    bool GetArea(VariableNumber* area) const;
    bool SetArea(const VariableNumber& area);

private:
    VariableNumber m_quantity;
    VariableNumber m_area;
};
