#pragma once

#include <gtest/gtest.h>

#include <string>

/// Name generator for value-parameterised tests whose rows carry a `name` field, so CTest shows
/// "Suite/Cases.RowName" instead of a byte dump: INSTANTIATE_TEST_SUITE_P(Cases, T, ...,
/// CaseName());
struct CaseName
{
    template <typename Row> std::string operator()(const testing::TestParamInfo<Row> &row) const
    {
        return row.param.name;
    }
};
