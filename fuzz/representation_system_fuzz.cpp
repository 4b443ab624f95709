// The representation loader on a file of any content, over the shipped unit
// catalogue: the first input byte picks whether the input is the base file, or
// a translation loaded over the shipped base file.
#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <string>

namespace {
constexpr const char* kBase = "NAND Flash/sys/V_VERSION/KX3Applications/RepresentationSystemBase.xml";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    fuzzsupport::UseShippedContent();
    static UnitSystemManager* units = [] {
        auto* manager = new UnitSystemManager;
        manager->LoadUnitSystem("en", false);
        return manager;
    }();
    if (size == 0)
        return 0;
    const bool translation = data[0] & 1;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzzsupport::WriteFile(FSHostPath(FSGetPath(1, 0, "KX3Applications", "RepresentationSystemBase.xml")),
                           translation ? std::string_view(fuzzsupport::ShippedFile(kBase)) : file);
    if (translation)
        fuzzsupport::WriteFile(FSHostPath(FSGetPath(1, 0, "KX3Applications", "RepresentationSystem.de.xml")), file);

    RepresentationManager representations(units);
    representations.Load(false, "en");
    if (translation)
        representations.Load(true, "de");
    std::size_t characters = 0;
    for (const auto& entry : representations.GetCatalogue())
        characters += entry.second->GetName().size() + entry.second->GetDomainId().size();
    (void)characters;
    return 0;
}
