#pragma once

// How a list takes a whole new set of values (texts or object ids) from
// index first on: the items there are set in order, items beyond the values
// are removed, values beyond the items are added. The result is that of the
// last call, or first when nothing was called. The list's own (virtual)
// SetItem, AddItem and RemoveItemsFrom do the work.
template <class List, class Values> int UIFillListItems(List& list, int first, const Values& values)
{
    int i = first;
    int result = first;
    auto value = values.begin();
    for (; value != values.end() && i < list.GetItemCount(); ++value, ++i)
        result = list.SetItem(i, *value);
    if (value == values.end()) {
        if (i < list.GetItemCount())
            list.RemoveItemsFrom(i);
        return result;
    }
    for (; value != values.end(); ++value)
        result = list.AddItem(*value);
    return result;
}
