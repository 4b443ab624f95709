#pragma once

#include <cstdint>

#include "CCDServ/CCDServWinCE.hpp"

// The program's one CCD service and the plain functions over it.
extern CCDServWinCE CCDServ;

std::uint32_t CCDServInit();
std::uint32_t CCDServShutdown();
std::uint32_t CCDServTxMsg(std::uint32_t length, const std::uint8_t* data);
std::uint32_t CCDServRxMsgRegister(std::uint8_t id, std::uint32_t queueId);
std::uint32_t CCDServRxMsgUnregister(std::uint8_t id, std::uint32_t queueId);
std::uint32_t CCDServGetDriverWord();
bool CCDServIsBusConnected();
void CCDServSetTestMode(bool mode, std::uint8_t id);
void CCDServSetBusConnected(bool connected);
