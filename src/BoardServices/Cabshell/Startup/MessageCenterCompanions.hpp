#pragma once

// Installs the tasks the message center starts: the reprogramming task
// "RpgMain", placeholders in the launcher for "RpgPF" and "PlatformUI" until
// they are built, and the OBD node "OBDNode" with its address and power hooks.
void MessageCenterCompanionsInstall();
