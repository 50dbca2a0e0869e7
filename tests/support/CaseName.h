#pragma once

#include <gtest/gtest.h>

#include <string>

/** Names each case of a parameterised test after its `name` field, so a failure names its case. */
struct CaseName
{
    template <typename Case>
    std::string operator() (const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};
