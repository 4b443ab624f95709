#pragma once

// Installs the tasks the message center starts: the reprogramming tasks
// "RpgMain" and "RpgPF" (told of the display's language changes), the
// "PlatformUI" task with the software update page's mask hook, and the OBD
// node "OBDNode" with its address and power hooks.
void MessageCenterCompanionsInstall();
