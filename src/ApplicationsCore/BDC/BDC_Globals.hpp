#pragma once

#include <atomic>

#include "BDC/BDC_ERID.hpp"

// Set only while the setup task parses the setup file: setters then keep the
// stamps the file carries instead of stamping the entity as changed here.
extern std::atomic<bool> SetupLoadInProgress;

// This display's node id: the "sourceNode" of every entity changed here.
extern BDC_ERID LocalSourceNode;
