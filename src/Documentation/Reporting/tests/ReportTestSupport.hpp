#pragma once

#include <string>

class BDC_SetupRoot;

namespace reporttest {

// A TASKDATA.XML document around the body, of the version the reader takes.
std::string Document(const std::string& body);

// The test program's setup data root.
BDC_SetupRoot* SetupRoot();

// A new implement type of the setup data with that value.
void AddImplementType(const std::string& name, unsigned value);

}  // namespace reporttest
