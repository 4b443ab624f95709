#include "PlatformVT/VTPendingParts.hpp"

#include "PlatformVT/VT.hpp"

// Placeholders, in one place, for the parts the message handling already
// calls: versions and test automation.

std::uint32_t VT::OnStoreVersion(const VTMessage&) { return 0; }
std::uint32_t VT::OnLoadVersion(const VTMessage&) { return 0; }
std::uint32_t VT::OnDeleteVersion(const VTMessage&) { return 0; }
std::uint32_t VT::OnGetVersions(const VTMessage&) { return 0; }

std::uint32_t VTTestHandleCommand(const VTMessage&) { return 0; }
