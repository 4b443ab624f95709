#pragma once

// Three of the system manager's start hooks: the application, documentation
// and guidance tasks. "ComponentSettings.sdm" (folder "StartUp", section
// "QXAApps", key "Enabled") decides whether the applications run at all.
int StartApplicationTasks();
int StartDocumentationTasks();
int StartGuidanceTasks();
// What StartApplicationTasks set up for all application tasks, taken down
// once they have quit.
void StopApplicationServices();
bool AppsEnabled();
// Back to the start-up value (enabled), for a new boot in the same process.
void AppLaunchersReset();
