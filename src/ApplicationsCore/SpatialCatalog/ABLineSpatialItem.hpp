#pragma once

#include <string>

#include "SpatialCatalog/ABLineSpatialData.hpp"
#include "SpatialCatalog/FilelessSpatialItem.hpp"

// A straight guidance line of the catalog.
class ABLineSpatialItem : public FilelessSpatialItem {
public:
    using FilelessSpatialItem::FilelessSpatialItem;

    // Every field at once: read out, or written in without validity tests.
    struct Values {
        std::string name;
        std::uint8_t active = 1;
        double aLatitude = 0.0;
        double aLongitude = 0.0;
        double bLatitude = 0.0;
        double bLongitude = 0.0;
        VariableNumber heading;
        DefinedTypeValue saveMethod;
        VariableNumber eastShift;
        VariableNumber northShift;
    };

    std::string GetName() const { return Read(&ABLineSpatialData::name); }
    void SetName(const std::string& name) { Write(&ABLineSpatialData::name, name); }
    std::uint8_t GetActive() const { return Read(&ABLineSpatialData::active); }
    void SetActive(std::uint8_t active) { Write(&ABLineSpatialData::active, active); }
    double GetAPointLatitude() const { return Read(&ABLineSpatialData::aLatitude); }
    void SetAPointLatitude(double value) { Write(&ABLineSpatialData::aLatitude, value); }
    double GetAPointLongitude() const { return Read(&ABLineSpatialData::aLongitude); }
    void SetAPointLongitude(double value) { Write(&ABLineSpatialData::aLongitude, value); }
    double GetBPointLatitude() const { return Read(&ABLineSpatialData::bLatitude); }
    void SetBPointLatitude(double value) { Write(&ABLineSpatialData::bLatitude, value); }
    double GetBPointLongitude() const { return Read(&ABLineSpatialData::bLongitude); }
    void SetBPointLongitude(double value) { Write(&ABLineSpatialData::bLongitude, value); }
    VariableNumber GetABLineHeading() const { return Read(&ABLineSpatialData::heading); }
    bool SetABLineHeading(const VariableNumber& value) { return WriteWhenValid(&ABLineSpatialData::heading, value); }
    DefinedTypeValue GetABLineSaveMethod() const { return Read(&ABLineSpatialData::saveMethod); }
    bool SetABLineSaveMethod(const DefinedTypeValue& value)
    {
        return WriteWhenValid(&ABLineSpatialData::saveMethod, value);
    }
    VariableNumber GetABLineEastShiftComponent() const { return Read(&ABLineSpatialData::eastShift); }
    bool SetABLineEastShiftComponent(const VariableNumber& value)
    {
        return WriteWhenValid(&ABLineSpatialData::eastShift, value);
    }
    VariableNumber GetABLineNorthShiftComponent() const { return Read(&ABLineSpatialData::northShift); }
    bool SetABLineNorthShiftComponent(const VariableNumber& value)
    {
        return WriteWhenValid(&ABLineSpatialData::northShift, value);
    }

    Values GetAll() const
    {
        Hold held(m_catalog);
        const auto& line = Record();
        return {line.name,      line.active,  line.aLatitude,  line.aLongitude, line.bLatitude,
                line.bLongitude, line.heading, line.saveMethod, line.eastShift,  line.northShift};
    }
    void SetAll(const Values& values)
    {
        Hold held(m_catalog);
        auto& line = Record();
        line.name = values.name;
        line.active = values.active;
        line.aLatitude = values.aLatitude;
        line.aLongitude = values.aLongitude;
        line.bLatitude = values.bLatitude;
        line.bLongitude = values.bLongitude;
        line.heading = values.heading;
        line.saveMethod = values.saveMethod;
        line.eastShift = values.eastShift;
        line.northShift = values.northShift;
        MarkModified();
    }

private:
    ABLineSpatialData& Record() const { return *static_cast<ABLineSpatialData*>(m_record); }
};
