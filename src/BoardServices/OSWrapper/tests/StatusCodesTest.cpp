/*
 * Checks that StatusCodeName returns the spelling of the constant for a known code, and one fixed
 * error text for numbers that have no name.
 */
#include <gtest/gtest.h>

#include "OSWrapper/StatusCodes.hpp"

TEST(StatusCodes, NamesFollowTheirValues)
{
    struct Case {
        std::uint32_t code;
        const char* name;
    } cases[] = {
        {SC_SUCCESS, "SC_SUCCESS"},
        {SC_IPC_TIMEOUT_STATUS, "SC_IPC_TIMEOUT_STATUS"},
        {SC_OBJECT_NOT_FOUND, "SC_OBJECT_NOT_FOUND"},
        {SC_PARAMETER_ERROR, "SC_PARAMETER_ERROR"},
        {SC_PROG_NO_DATA_TYPE, "SC_PROG_NO_DATA_TYPE"},
        {SC_PROG_INVALID_RESPONSE, "SC_PROG_INVALID_RESPONSE"},
        {SC_QUEUE_CREATE_ERROR, "SC_QUEUE_CREATE_ERROR"},
        {SC_SEMA_TIMEOUT_STATUS, "SC_SEMA_TIMEOUT_STATUS"},
        {SC_FAIL, "SC_FAIL"},
        {82, "[ERROR in status Code]"},
        {0xFFFFFFFFu, "[ERROR in status Code]"},
    };
    // The code is added to the failure message because the last two rows expect the same text.
    for (const auto& c : cases)
        EXPECT_STREQ(StatusCodeName(c.code), c.name) << c.code;
}
