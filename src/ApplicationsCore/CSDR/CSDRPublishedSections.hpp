#pragma once

class CSDRBusinessLogic;
class CSDRDataObject;
class CSDRDataObjectWriter;
class CSDRDataStorage;
class CSDR_BDCInterface;

// Copies the current selections into the unpublished copy of the current
// setup data object, section by section, just before it is published. A
// target that cannot be read publishes its default; the equipment section
// also gets the totals from receiver to control point, the harvesting
// flag, the implement type names and zero offsets on their zero members
// (the storage keeps its own sides).
class CSDRPublishedSections {
public:
    CSDRPublishedSections(const CSDRDataStorage& storage, const CSDRBusinessLogic& logic,
                          const CSDR_BDCInterface& setupData);

    void FillPublishedSections(CSDRDataObject* object, int resourcesChanged, int conditionsChanged,
                               int equipmentChanged) const;
    void FillResourcesSection(CSDRDataObjectWriter& writer) const;
    void FillConditionsSection(CSDRDataObjectWriter& writer) const;
    void FillEquipmentSection(CSDRDataObjectWriter& writer) const;

private:
    const CSDRDataStorage& m_storage;
    const CSDRBusinessLogic& m_logic;
    const CSDR_BDCInterface& m_setupData;
};
