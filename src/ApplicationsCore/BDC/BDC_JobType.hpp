#pragma once

#include "BDC/BDC_JobTypeInterface.hpp"

// A job: a piece of work recorded with its own running number.
class BDC_JobType : public BDC_JobTypeInterface {
public:
    static constexpr std::int32_t kStatusPlanned = 1;

    BDC_JobType(const std::string& name, const BDC_ERID& erid);
    ~BDC_JobType() override;

    OperationResult GetStatus(std::int32_t& status) const override;
    OperationResult SetStatus(std::int32_t status) override;
    OperationResult GetJobSequence(std::uint32_t& sequence) const override;
    OperationResult SetJobSequence(std::uint32_t sequence) override;

private:
    std::int32_t m_status = 0;
    std::uint32_t m_jobSequence = 0;
};
