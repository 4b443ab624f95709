#include "CCDServ/CCDServ.hpp"

CCDServWinCE CCDServ;

std::uint32_t CCDServInit() { return CCDServ.Init(); }
std::uint32_t CCDServShutdown() { return CCDServ.Shutdown(); }
std::uint32_t CCDServTxMsg(std::uint32_t length, const std::uint8_t* data) { return CCDServ.TxMsg(length, data); }
std::uint32_t CCDServRxMsgRegister(std::uint8_t id, std::uint32_t queueId) { return CCDServ.RxMsgRegister(id, queueId); }
std::uint32_t CCDServRxMsgUnregister(std::uint8_t id, std::uint32_t queueId)
{
    return CCDServ.RxMsgUnregister(id, queueId);
}
std::uint32_t CCDServGetDriverWord() { return CCDServ.GetDriverWord(); }
bool CCDServIsBusConnected() { return CCDServ.IsBusConnected(); }
void CCDServSetTestMode(bool mode, std::uint8_t id) { CCDServ.SetTestMode(mode, id); }
void CCDServSetBusConnected(bool connected) { CCDServ.SetBusConnected(connected); }
