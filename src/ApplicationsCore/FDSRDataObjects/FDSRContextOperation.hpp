#pragma once

// The remembered setup of one documentation operation for one field and
// task. Contexts are handled through this base and cast to the class of the
// operation's category; the context record creates, owns and deletes them.
class FDSRContextOperation {
public:
    virtual ~FDSRContextOperation() = default;

protected:
    FDSRContextOperation() = default;
    FDSRContextOperation(const FDSRContextOperation&) = delete;
    FDSRContextOperation& operator=(const FDSRContextOperation&) = delete;
};
