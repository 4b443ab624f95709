#pragma once

#include <cstdint>

#include "NetworkInfo/CNIMPages.hpp"

class CNIMApp;
class CNIMVIObjects;

// What both pages do with an operator event: the reset key, the bus list
// and the lists' scroll buttons.
class CNIMPageHandler : public CMsgHandler {
public:
    CNIMPageHandler(std::uint32_t index, CNIMVIObjects& objects);
    std::uint32_t HandleEvent(const NIMEvent_T& event) override;

protected:
    CNIMApp& App() const;
    CNIMVIObjects& m_objects;
};

// The bus page 9003: one bus's status, voltages and counters.
class CBusInfoMH : public CNIMPageHandler {
public:
    explicit CBusInfoMH(CNIMVIObjects& objects) : CNIMPageHandler(1, objects) {}
    std::uint32_t HandleEvent(const NIMEvent_T& event) override;
    std::uint32_t Enter() override;
    std::uint32_t Exit() override;
    void SelectBus(std::int32_t busId) override;
    void OnResetButton() override;
};

// The controllers page 9000: the controllers heard on one CAN bus and the
// details of the one under the cursor.
class CUnitInfoMH : public CNIMPageHandler {
public:
    explicit CUnitInfoMH(CNIMVIObjects& objects) : CNIMPageHandler(0, objects) {}
    std::uint32_t HandleEvent(const NIMEvent_T& event) override;
    std::uint32_t Enter() override;
    std::uint32_t Exit() override;
    void SelectBus(std::int32_t busId) override;
    void OnResetButton() override;
};
