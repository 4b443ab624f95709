/*
 * Defines the shared load flag, initially clear, and the node id.
 */
#include "BDC/BDC_Globals.hpp"

std::atomic<bool> SetupLoadInProgress{false};
BDC_ERID LocalSourceNode;
