#pragma once

#include <string>

// A named event of the board's drivers. Setting "BackLightLevelChangeEvent"
// makes the backlight driver take its level from the registry, as the
// device's driver does.
class BoardEvent {
public:
    BoardEvent() = default;
    ~BoardEvent() { Close(); }
    BoardEvent(const BoardEvent&) = delete;
    BoardEvent& operator=(const BoardEvent&) = delete;

    bool Create(const char* name);
    bool Set();
    void Close();
    bool IsOpen() const { return m_open; }
    // An address that names the event in the OS wrapper's object list.
    const void* Handle() const { return this; }

private:
    std::string m_name;
    bool m_open = false;
};
