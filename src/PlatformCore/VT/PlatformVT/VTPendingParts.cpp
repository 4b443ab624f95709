#include "PlatformVT/VTPendingParts.hpp"

#include "PlatformVT/VT.hpp"

// Placeholders, in one place, for the parts the message handling already
// calls: pool lifecycle, versions, time and date, parameter writes and test
// automation.

std::uint32_t VT::OnObjectPoolTransfer(std::uint32_t, const std::uint8_t*, std::uint32_t) { return 0; }
std::uint32_t VT::OnEndOfObjectPool(std::uint32_t) { return 0; }
std::uint32_t VT::OnDeleteObjectPool(std::uint32_t, bool) { return 0; }
std::uint32_t VT::OnWorkingSetMaster(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VT::OnPowerStateChanged(std::uint8_t, bool) { return 0; }
std::uint32_t VT::OnStoreVersion(const VTMessage&) { return 0; }
std::uint32_t VT::OnLoadVersion(const VTMessage&) { return 0; }
std::uint32_t VT::OnDeleteVersion(const VTMessage&) { return 0; }
std::uint32_t VT::OnGetVersions(const VTMessage&) { return 0; }

std::uint32_t VTCanSendTimeDate(std::uint32_t) { return 0; }
std::uint32_t VTOBDNodeSetParameter(const VTMessage&) { return 0; }
std::uint32_t VTTestHandleCommand(const VTMessage&) { return 0; }
