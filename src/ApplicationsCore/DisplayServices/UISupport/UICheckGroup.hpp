#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "UISupport/UICheckField.hpp"

class UIHandlerRouter;
class UINumberChangeEvent;

// Input Booleans that act as one choice: exactly one member stays checked
// once the operator chose, and touching the checked one keeps it checked.
class UICheckGroup {
public:
    explicit UICheckGroup(UIHandlerRouter& router);
    // Members in argument order, up to the first 0xFFFF.
    UICheckGroup(UIHandlerRouter& router, std::uint16_t id0, std::uint16_t id1 = 0xFFFF, std::uint16_t id2 = 0xFFFF,
                 std::uint16_t id3 = 0xFFFF, std::uint16_t id4 = 0xFFFF, std::uint16_t id5 = 0xFFFF,
                 std::uint16_t id6 = 0xFFFF, std::uint16_t id7 = 0xFFFF, std::uint16_t id8 = 0xFFFF,
                 std::uint16_t id9 = 0xFFFF);
    UICheckGroup(const UICheckGroup&) = delete;
    UICheckGroup& operator=(const UICheckGroup&) = delete;
    virtual ~UICheckGroup();

    // Called after every operator change with the selected index.
    virtual void OnSelectionChanged(int index);

    void AddMember(std::uint16_t objectId);
    void SelectValue(int index);
    void ClearSelection();
    // 0 when the member exists, 1 otherwise.
    int SetMemberChecked(std::uint16_t objectId, bool checked);
    int GetSelectedValue() const { return m_selectedIndex; }
    std::uint16_t GetSelectedObjectId() const { return m_selectedObject; }

    void OnMemberChange(UINumberChangeEvent* event);

private:
    struct Member {
        int index;
        std::unique_ptr<UICheckField> field;
        std::uint32_t delegate;
    };

    UIHandlerRouter& m_router;
    std::map<std::uint16_t, Member> m_members;
    int m_selectedIndex = -1;
    std::uint16_t m_selectedObject = 0xFFFF;
};
