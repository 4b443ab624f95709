#include "VTObjects/VTObjectServices.hpp"

#include <atomic>

#include "VTCommon/VTLanguages.hpp"

namespace {
std::atomic<VTObjectServices*> g_services{nullptr};
}

void VTSetObjectServices(VTObjectServices* services) { g_services.store(services); }
VTObjectServices* VTGetObjectServices() { return g_services.load(); }

VTPoolObjRef& VTPressedButtonRecord()
{
    static VTPoolObjRef record;
    return record;
}

VTPoolObjRef& VTOpenDropDownRecord()
{
    static VTPoolObjRef record;
    return record;
}

bool VTObjectServices::IsLanguageKnown(const char code[2]) { return VTFindLanguage(code) < kVTLanguageCount; }
