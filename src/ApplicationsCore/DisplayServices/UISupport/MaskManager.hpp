#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIPageRef.hpp"

class UIPageManager;

// The page manager's API, callable from any thread. Each function takes
// "MaskManagerAPISem" (created on first use), runs one operation of the
// program's page manager and gives the lock back. Without the lock nothing
// happens: handles come back as 0xFFFF and results as 0. While holding it
// the manager takes the command router's lock and the pool's, never the
// other way round.

// The program's one manager; exists for the life of the process.
UIPageManager& TheUIPageManager();

std::uint16_t MaskManagerRegisterPage(const UIPageRef& page);
void MaskManagerUnregisterPage(std::uint16_t handle);
std::uint16_t MaskManagerNewHandle();
std::uint16_t MaskManagerFindPage(const std::string& name);

// Unknown names do nothing; unknown handles only redraw.
void MaskManagerShowPage(const std::string& name);
void MaskManagerShowWarning(const std::string& name);
void MaskManagerShowPopup(const std::string& name);
void MaskManagerShowPageById(std::uint16_t handle);
void MaskManagerShowWarningById(std::uint16_t handle);
void MaskManagerShowPopupById(std::uint16_t handle);
void MaskManagerClosePage(const std::string& name);
void MaskManagerCloseWarning(const std::string& name);
void MaskManagerClosePopup(const std::string& name);
void MaskManagerClosePageById(std::uint16_t handle);
void MaskManagerCloseWarningById(std::uint16_t handle);
void MaskManagerClosePopupById(std::uint16_t handle);
void MaskManagerCloseWizardPageById(std::uint16_t handle);
void MaskManagerCloseLeftRegionPageById(std::uint16_t handle);
void MaskManagerCloseHelpPageById(std::uint16_t handle);

// 0 off, 1 help region on, 2 held by a forced page.
std::uint32_t MaskManagerGetLeftRegionState();
void MaskManagerSetLeftRegionVisible(bool visible);
void MaskManagerToggleLeftRegion();
void MaskManagerShowLeftRegionPageById(std::uint16_t handle);
void MaskManagerShowLeftRegionPage(const std::string& name);
void MaskManagerShowHelpPageById(std::uint16_t handle);
void MaskManagerShowHelpPage(const std::string& name);

void MaskManagerAddWizardPageById(std::uint16_t handle);
void MaskManagerAddWizardPage(const std::string& name);
void MaskManagerInsertWizardPageAfterCurrentById(std::uint16_t handle);
void MaskManagerInsertWizardPageAfterCurrent(const std::string& name);
void MaskManagerClearWizardPages();
void MaskManagerRemoveWizardPagesAfterCurrent();
std::uint32_t MaskManagerStartWizard();
std::uint32_t MaskManagerNextWizardPage();
std::uint32_t MaskManagerPreviousWizardPage();
std::uint32_t MaskManagerGoToWizardPage(const std::string& name);
std::uint32_t MaskManagerEndWizard();

void MaskManagerCloseAllPopupsAndWarnings();
void MaskManagerCloseAllPopups();
void MaskManagerSetDefaultPage(const std::string& name);
// The terminal refused to show this mask: when it is the visible page's,
// the manager goes back to the page it showed before.
void MaskManagerRefuseShownPage(std::uint16_t maskId);

// At the end of the display services task; a later caller creates it anew.
void MaskManagerDestroyLock();
