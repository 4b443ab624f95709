#pragma once

#include <cstdint>

class IImplementManager;

// PLACEHOLDER: the task-controller working sets as implements come with the
// task controller engine. Until then the task hands its messages here and
// nothing happens: no working set becomes an implement.
class ISO11783DeviceManager {
public:
    void SetImplementManager(IImplementManager* manager) { m_manager = manager; }
    // The four entry points the task calls; each does nothing.
    void SetTaskControllerEngine(const std::uint8_t* message) { (void)message; }
    void OnSelectionReply(const std::uint8_t* message) { (void)message; }
    void ForwardRejection(const std::uint8_t* message) { (void)message; }
    void Stop() {}

private:
    IImplementManager* m_manager = nullptr;
};
