/*
 * Runs a table of input and expected pairs through TitleCaseText to pin down what starts a new
 * word.
 */
#include "common/TitleCase.h"

#include "TextCases.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(TitleCaseTest, Table)
{
    // A carriage return starts a new word but a line feed does not, and a bracket or apostrophe
    // leaves the next letter small.
    test::expectTextCases(TitleCaseText,
        {
            { "holiday photo-show", "Holiday Photo-Show" },
            { "summer in rome-ostia", "Summer In Rome-Ostia" },
            { "a", "a" },
            { "", "" },
            { "ab", "Ab" },
            { "HOLIDAY PHOTOS", "Holiday Photos" },
            { "x!y,z.w;v?u", "X!Y,Z.W;V?U" },
            { "line\rnext", "Line\rNext" },
            { "line\nnext", "Line\nnext" },
            { "1st day", "1st Day" },
            { "(in) brackets", "(in) Brackets" },
            { "über alles", "über Alles" },
            { "straße ÄRGER", "Straße Ärger" },
            { "o'neil's", "O'neil's" },
        });
}

} // namespace
} // namespace vx
