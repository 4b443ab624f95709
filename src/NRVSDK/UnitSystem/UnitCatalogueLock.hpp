#pragma once

// Scoped hold of the unit catalogue's creation lock ("LockUOMCreationInManager").
// Composite units are added to the catalogue at run time from any task and a
// language load renames units in place, so every reader of an index, a unit
// map or a text takes the same recursive lock. Before the manager has created
// the lock (and after it has deleted it) the guard does nothing: the catalogue
// is then only touched by the thread that builds or destroys it.
class UnitCatalogueLock {
public:
    UnitCatalogueLock();
    ~UnitCatalogueLock();
    UnitCatalogueLock(const UnitCatalogueLock&) = delete;
    UnitCatalogueLock& operator=(const UnitCatalogueLock&) = delete;

private:
    void* m_held;
};
