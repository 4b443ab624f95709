// The unit catalogue loader on a file of any content: the first input byte
// picks whether the input is the base file, or a translation loaded over the
// shipped base file. The catalogue is then looked into as its users do.
#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <string>

namespace {
constexpr const char* kBase = "NAND Flash/sys/V_VERSION/KX3Applications/UnitSystemBase.xml";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    fuzzsupport::UseShippedContent();
    if (size == 0)
        return 0;
    const bool translation = data[0] & 1;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzzsupport::WriteFile(FSHostPath(FSGetPath(1, 0, "KX3Applications", "UnitSystemBase.xml")),
                           translation ? std::string_view(fuzzsupport::ShippedFile(kBase)) : file);
    if (translation)
        fuzzsupport::WriteFile(FSHostPath(FSGetPath(1, 0, "KX3Applications", "UnitSystem.de.xml")), file);

    UnitSystemManager units;
    units.LoadUnitSystem("en", false);
    if (translation)
        units.LoadUnitSystem("de", false);
    for (const char* id : {"m", "km", "ft", "cm", "ha", "ac", "kg", "l"})
        if (UnitOfMeasure* unit = units.FindUnitOfMeasure(id))
            units.FindUnitOfMeasureByLabel(unit->GetLabel().c_str());
    units.FindUnitType("utLength");
    units.FindUnitOfMeasureSystem("umsMetric");
    return 0;
}
