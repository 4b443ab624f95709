#pragma once

class DebugHistory;

// Makes Network Info the message center's tool 2 with its pages. Each call
// of the tool's command entry but the terminal status is logged in the
// history "Network Info commands", which the start-up checks read.
void NetworkInfoInstall();
DebugHistory& NetworkInfoCommandLog();
