#include "UISupport/MaskManager.hpp"

#include "UISupport/UIApiLock.hpp"
#include "UISupport/UIPageManager.hpp"

namespace {

UIApiLock& ManagerLock()
{
    static UIApiLock lock("MaskManagerAPISem");
    return lock;
}

template <class Result, class Work> Result WithManager(Result none, Work work)
{
    Result result = none;
    ManagerLock().Run([&] { result = work(TheUIPageManager()); });
    return result;
}

template <class Work> void WithManager(Work work)
{
    WithManager(0, [&](UIPageManager& m) {
        work(m);
        return 0;
    });
}

// By name: nothing at all for an unknown name.
template <class Work> void WithNamedPage(const std::string& name, Work work)
{
    WithManager([&](UIPageManager& m) {
        const std::uint16_t handle = m.FindPage(name);
        if (handle != UIPageRef::kNoHandle)
            work(m, handle);
    });
}

}  // namespace

UIPageManager& TheUIPageManager()
{
    static UIPageManager manager;
    return manager;
}

std::uint16_t MaskManagerRegisterPage(const UIPageRef& page)
{
    return WithManager(UIPageRef::kNoHandle, [&](UIPageManager& m) { return m.RegisterPage(page); });
}

void MaskManagerUnregisterPage(std::uint16_t handle)
{
    WithManager([&](UIPageManager& m) { m.UnregisterPage(handle); });
}

std::uint16_t MaskManagerNewHandle()
{
    return WithManager(UIPageRef::kNoHandle, [](UIPageManager& m) { return m.NewHandle(); });
}

std::uint16_t MaskManagerFindPage(const std::string& name)
{
    return WithManager(UIPageRef::kNoHandle, [&](UIPageManager& m) { return m.FindPage(name); });
}

void MaskManagerShowPage(const std::string& name)
{
    WithNamedPage(name, [](UIPageManager& m, std::uint16_t h) { m.ShowPage(h); });
}
void MaskManagerShowWarning(const std::string& name) { MaskManagerShowPage(name); }
void MaskManagerShowPopup(const std::string& name) { MaskManagerShowPage(name); }

void MaskManagerShowPageById(std::uint16_t handle)
{
    WithManager([&](UIPageManager& m) { m.ShowPage(handle); });
}
void MaskManagerShowWarningById(std::uint16_t handle) { MaskManagerShowPageById(handle); }
void MaskManagerShowPopupById(std::uint16_t handle) { MaskManagerShowPageById(handle); }

void MaskManagerClosePage(const std::string& name)
{
    WithNamedPage(name, [](UIPageManager& m, std::uint16_t h) { m.ClosePage(h); });
}
void MaskManagerCloseWarning(const std::string& name) { MaskManagerClosePage(name); }
void MaskManagerClosePopup(const std::string& name) { MaskManagerClosePage(name); }

void MaskManagerClosePageById(std::uint16_t handle)
{
    WithManager([&](UIPageManager& m) { m.ClosePage(handle); });
}
void MaskManagerCloseWarningById(std::uint16_t handle) { MaskManagerClosePageById(handle); }
void MaskManagerClosePopupById(std::uint16_t handle) { MaskManagerClosePageById(handle); }
void MaskManagerCloseWizardPageById(std::uint16_t handle) { MaskManagerClosePageById(handle); }
void MaskManagerCloseLeftRegionPageById(std::uint16_t handle) { MaskManagerClosePageById(handle); }
void MaskManagerCloseHelpPageById(std::uint16_t handle) { MaskManagerClosePageById(handle); }

std::uint32_t MaskManagerGetLeftRegionState()
{
    return WithManager(0u, [](UIPageManager& m) { return m.GetLeftRegionState(); });
}

void MaskManagerSetLeftRegionVisible(bool visible)
{
    WithManager([&](UIPageManager& m) { m.SetLeftRegionVisible(visible); });
}

void MaskManagerToggleLeftRegion()
{
    WithManager([](UIPageManager& m) { m.ToggleLeftRegion(); });
}

void MaskManagerShowLeftRegionPageById(std::uint16_t handle)
{
    WithManager([&](UIPageManager& m) { m.ShowLeftRegionPage(handle); });
}

void MaskManagerShowLeftRegionPage(const std::string& name)
{
    // An unknown name closes the left-region page.
    WithManager([&](UIPageManager& m) { m.ShowLeftRegionPage(m.FindPage(name)); });
}

void MaskManagerShowHelpPageById(std::uint16_t handle)
{
    WithManager([&](UIPageManager& m) { m.ShowHelpPage(handle); });
}

void MaskManagerShowHelpPage(const std::string& name)
{
    WithManager([&](UIPageManager& m) { m.ShowHelpPage(m.FindPage(name)); });
}

void MaskManagerAddWizardPageById(std::uint16_t handle)
{
    WithManager([&](UIPageManager& m) { m.AddWizardPage(handle); });
}

void MaskManagerAddWizardPage(const std::string& name)
{
    WithNamedPage(name, [](UIPageManager& m, std::uint16_t h) { m.AddWizardPage(h); });
}

void MaskManagerInsertWizardPageAfterCurrentById(std::uint16_t handle)
{
    WithManager([&](UIPageManager& m) { m.InsertWizardPageAfterCurrent(handle); });
}

void MaskManagerInsertWizardPageAfterCurrent(const std::string& name)
{
    WithNamedPage(name, [](UIPageManager& m, std::uint16_t h) { m.InsertWizardPageAfterCurrent(h); });
}

void MaskManagerClearWizardPages()
{
    WithManager([](UIPageManager& m) { m.ClearWizardPages(); });
}

void MaskManagerRemoveWizardPagesAfterCurrent()
{
    WithManager([](UIPageManager& m) { m.RemoveWizardPagesAfterCurrent(); });
}

std::uint32_t MaskManagerStartWizard()
{
    return WithManager(0u, [](UIPageManager& m) { return m.StartWizard(); });
}

std::uint32_t MaskManagerNextWizardPage()
{
    return WithManager(0u, [](UIPageManager& m) { return m.NextWizardPage(); });
}

std::uint32_t MaskManagerPreviousWizardPage()
{
    return WithManager(0u, [](UIPageManager& m) { return m.PreviousWizardPage(); });
}

std::uint32_t MaskManagerGoToWizardPage(const std::string& name)
{
    return WithManager(0u, [&](UIPageManager& m) {
        const std::uint16_t handle = m.FindPage(name);
        return handle == UIPageRef::kNoHandle ? 0u : m.GoToWizardPage(handle);
    });
}

std::uint32_t MaskManagerEndWizard()
{
    return WithManager(0u, [](UIPageManager& m) { return m.EndWizard(); });
}

void MaskManagerCloseAllPopupsAndWarnings()
{
    WithManager([](UIPageManager& m) { m.CloseAllPopupsAndWarnings(); });
}

void MaskManagerCloseAllPopups()
{
    WithManager([](UIPageManager& m) { m.CloseAllPopups(); });
}

void MaskManagerSetDefaultPage(const std::string& name)
{
    WithNamedPage(name, [](UIPageManager& m, std::uint16_t h) { m.SetDefaultPage(h); });
}

void MaskManagerRefuseShownPage(std::uint16_t maskId)
{
    WithManager([&](UIPageManager& m) { m.RefuseShownPage(maskId); });
}

void MaskManagerDestroyLock() { ManagerLock().Destroy(); }
