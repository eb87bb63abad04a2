#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>

namespace vx::test {

// One row of a table test of a text routine: the input and the text expected.
struct TextCase {
    QString text;
    QString expected;
};

// Checks a one-argument text routine against every row; a failure names the
// input, since the failing line is this helper's.
template <typename Routine> void expectTextCases(Routine routine, std::initializer_list<TextCase> cases)
{
    for (const TextCase& c : cases) {
        EXPECT_EQ(routine(c.text).toStdString(), c.expected.toStdString())
            << "input: " << c.text.toStdString();
    }
}

} // namespace vx::test
