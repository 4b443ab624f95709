#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectWriter.hpp"
#include "CSDR/CSDRValues.hpp"
#include "IPC/IPCMessage.hpp"

namespace gdrbltest {

// A distance as the current setup data hold it (representation 151).
inline VariableNumber Distance(double value, const char* unit) { return CSDRMakeNumber(151, unit, value); }
// Lateral offset sides (1008) and inline offset directions (1007) by code 0-2.
inline DefinedTypeValue Side(std::uint32_t code) { return CSDRMakeDefined(1008, 5028 + code); }
inline DefinedTypeValue Direction(std::uint32_t code) { return CSDRMakeDefined(1007, 5025 + code); }

inline BDC_ERID Id(std::uint32_t last) { return BDC_ERID::FromWords(0x11, 0x22, 0x33, last); }

// A current setup data object as the setup data task publishes it: changed
// through its writer, announced by an update with its address.
class CurrentSetup {
public:
    template <typename Change>
    CurrentSetup& Write(Change change)
    {
        CSDRDataObjectWriter writer(&object);
        change(writer);
        return *this;
    }
    // The publish flag of the equipment.
    CurrentSetup& EquipmentChanged(bool changed)
    {
        return Write([&](CSDRDataObjectWriter& w) { w.SetEquipmentChanged(changed ? 1 : 0); });
    }
    // Track spacing and implement width of implement 1.
    CurrentSetup& Widths(double trackSpacing, double implementWidth, const char* unit = "mm")
    {
        return Write([&](CSDRDataObjectWriter& w) {
            ImplementWidthSettings widths;
            w.GetImplementWidthSettings(widths, 1);
            widths.trackSpacing = Distance(trackSpacing, unit);
            widths.implementWidth = Distance(implementWidth, unit);
            w.SetImplementWidthSettings(widths, 1);
        });
    }
    // The implement's own lateral offset (mm) with its side code.
    CurrentSetup& LateralOffset(double offset, std::uint32_t code)
    {
        return Write([&](CSDRDataObjectWriter& w) {
            w.SetTotalLateralOffset(Distance(offset, "mm"), 1);
            w.SetTotalLateralOffsetType(Side(code), 1);
        });
    }
    CurrentSetup& Implement(const BDC_ERID& name, const std::string& text)
    {
        return Write([&](CSDRDataObjectWriter& w) {
            w.SetImplementNameERID(name, 1);
            w.SetImplementTypeString(text, 1);
        });
    }
    IPCDataObjectUpdateMessage Update(std::uint32_t type = 0x02010009)
    {
        auto m = IPCMakeMessage<IPCDataObjectUpdateMessage>(type);
        m.DataObject = &object;
        return m;
    }

    CSDRDataObject object;
};

}  // namespace gdrbltest
