#pragma once

#include <string>

// The unit system and language the display shows, written by the display
// services task (through the command router) and read by the numeric fields
// in the user interface task.
void UISetGlobalUnitOfMeasureSystem(const std::string& name);
std::string UIGetGlobalUnitOfMeasureSystem();
void UISetGlobalLanguage(const std::string& code);
std::string UIGetGlobalLanguage();
