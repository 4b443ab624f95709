#pragma once

#include "OSWrapper/BinarySemaphore.hpp"

// Holds one of the terminal's locks for a scope.
class VTHold {
public:
    explicit VTHold(BinarySemaphore& semaphore) : m_semaphore(semaphore) { m_semaphore.Take(); }
    ~VTHold() { m_semaphore.Give(); }
    VTHold(const VTHold&) = delete;
    VTHold& operator=(const VTHold&) = delete;

private:
    BinarySemaphore& m_semaphore;
};
