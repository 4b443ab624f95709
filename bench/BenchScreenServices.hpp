#pragma once

// What the screen manager asks of the terminal around it, for benchmarks
// that draw one pool's mask: the invalidations go to the screen manager, the
// rest does nothing. The pools and the shown pool and mask are the
// benchmark's.

#include <cstdint>

#include "VTObjects/VTObjectServices.hpp"
#include "VTScreens/VTScreenManager.hpp"

class BenchScreenServices : public VTObjectServices {
public:
    void Invalidate(std::uint32_t flags) override { screen.OnInvalidate(flags); }
    void SendMessage(VTMessage&) override {}
    std::uint32_t SendNack(std::uint32_t, std::uint32_t) override { return 0; }
    void ChangeActivePool(std::uint32_t, std::uint16_t, std::uint16_t) override {}
    void EndOperatorInput(std::uint32_t) override {}
    void MatchWorkingSetMembers() override {}
    bool InvalidateUsersOf(const VTPoolObjRef& object) override
    {
        return screen.InvalidateDependants(object.GetPoolId(), object.GetObjectId());
    }
    bool IsObjectShown(const VTPoolObjRef& object) override
    {
        return screen.IsObjectShown(object.GetPoolId(), object.GetObjectId());
    }
    bool InvalidateItemsOf(const VTPoolObjRef& object) override
    {
        return screen.InvalidateObject(object.GetPoolId(), object.GetObjectId());
    }
    void InvalidateNewItemsOf(const VTPoolObjRef& object) override
    {
        screen.QueueObjectRedraw(object.GetPoolId(), object.GetObjectId());
    }
    bool InvalidateChildArea(const VTPoolObjRef& parent, const VTRect& area) override
    {
        return screen.InvalidateObjectArea(parent.GetPoolId(), parent.GetObjectId(), area);
    }
    void HideKeyboard() override {}
    void ClosePad() override {}
    void PlayEnterClick() override {}
    bool LayoutShowsActiveMaskIn(std::uint32_t) override { return false; }

    VTScreenManager screen;
};
