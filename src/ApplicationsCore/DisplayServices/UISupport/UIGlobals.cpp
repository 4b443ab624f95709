#include "UISupport/UIGlobals.hpp"

#include <mutex>

namespace {

std::mutex g_lock;
std::string GlobalUnitofMeasureSystem;
std::string GlobalLanguage;

}  // namespace

void UISetGlobalUnitOfMeasureSystem(const std::string& name)
{
    std::lock_guard guard(g_lock);
    GlobalUnitofMeasureSystem = name;
}

std::string UIGetGlobalUnitOfMeasureSystem()
{
    std::lock_guard guard(g_lock);
    return GlobalUnitofMeasureSystem;
}

void UISetGlobalLanguage(const std::string& code)
{
    std::lock_guard guard(g_lock);
    GlobalLanguage = code;
}

std::string UIGetGlobalLanguage()
{
    std::lock_guard guard(g_lock);
    return GlobalLanguage;
}
