#pragma once

// Stand-ins for the map pages' companions that the mapping coordinator owns
// and that hold nothing of their own yet: the clear-field-map page, the map
// settings page, the GPS accuracy page and the clear-coverage popup.
class KXClearFieldMap {
public:
    virtual ~KXClearFieldMap() = default;
};

class KXMapSettings {
public:
    virtual ~KXMapSettings() = default;
};

class KXGPSAccuracy {
public:
    virtual ~KXGPSAccuracy() = default;
};

class KXClearCoveragePopup {
public:
    virtual ~KXClearCoveragePopup() = default;
};
