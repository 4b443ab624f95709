#pragma once

// Installs the tasks the message center starts: the reprogramming tasks
// "RpgMain" and "RpgPF" (told of the display's language changes), a
// placeholder in the launcher for "PlatformUI" until it is built, and the OBD
// node "OBDNode" with its address and power hooks.
void MessageCenterCompanionsInstall();
