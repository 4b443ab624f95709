#pragma once

class BDC_SetupRoot;

// Keeps the setup data's clients, farms and fields and the task data's
// customers, farms and partfields in step, matched by their names, and
// records each pair in the ERID maps. It only adds: nothing is renamed,
// changed or deleted on either side.
//
// Lock order: the setup root's lock first, then the task data accessor,
// which is taken for single steps and never held across a call into the
// setup root.
class DataConverter {
public:
    DataConverter() = default;
    virtual ~DataConverter() = default;
    DataConverter(const DataConverter&) = delete;
    DataConverter& operator=(const DataConverter&) = delete;

    void SetSetupRoot(BDC_SetupRoot* root) { m_setupRoot = root; }

    // Customers, then farms, then partfields, under the setup root's lock;
    // nothing without a setup root.
    void Convert();
    // Each crop type without a product group of its name (type 1) becomes
    // one, with a product per variety; a group that exists keeps what it has.
    void ConvertCropTypes();
    // Queues one task (status 1) per setup task; the caller commits.
    void CreateDefaultTasks();

private:
    void ConvertCustomers();
    void ConvertFarms();
    void ConvertPartfields();

    BDC_SetupRoot* m_setupRoot = nullptr;
};
