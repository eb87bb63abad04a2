/*
 * Checks the text logged for an exception: its message followed by suffixes that depend on a class
 * name. ExceptionLogText looks the name up in a table, while ExceptionLogTextFor takes a caught
 * exception, works out its class name and message, and yields text of the same form. The first
 * test covers the lookup, the second the mapping from C++ exception types.
 */
#include "common/ExceptionText.h"

#include "common/FileError.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <functional>
#include <ios>
#include <new>
#include <system_error>

namespace {

using vx::ExceptionLogText;
using vx::ExceptionLogTextFor;

// Each suffix begins with " - " and ends with a space, so two in a row leave a double space
// between them. A name that isn't in the table, differs in case or is only part of an entry leaves
// the message unchanged.
TEST(ExceptionTextTest, AddsTheSuffixesOfExactlyTheClass)
{
    struct Case {
        const char* className;
        QString text;
    };
    const Case cases[] = {
        { "EAccessViolation", "msg - Access Violation " },
        // Classes listed twice get both suffixes, in table order.
        { "EConvertError", "msg - Convert error  - Convert Error " },
        { "EAssertionFailed", "msg - Assert call failed  - Assertion Failed Error " },
        // Only the exact class: no parent's suffix, no partial match.
        { "EDivByZero", "msg - Div By Zero Error " },
        { "EConvert", "msg" },
        { "econverterror", "msg" },
        { "", "msg" },
        { "EWriteError", "msg - Write Error " },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExceptionLogText("msg", c.className), c.text) << c.className;
    }
    // Guards against rows added or lost by accident; change the number together with the table.
    EXPECT_EQ(vx::ExceptionSuffixTable().size(), 54u);
}

// Derived types have to be recognised before their bases: ios_base::failure and filesystem_error
// are both system_errors, yet they must get the In Out suffix and not the OS one. A plain
// logic_error or runtime_error gets none. For domain_error the message decides: "Division by zero"
// has its own suffix, other texts count as math errors.
TEST(ExceptionTextTest, CaughtExceptionsMapToTheirClass)
{
    struct Case {
        const char* what;
        // Throws the exception when called, so its real type reaches the handler below.
        std::function<void()> raise;
        QString text;
        // The library words the message itself: only the end of the text is ours.
        bool libraryMessage = false;
    };
    const Case cases[] = {
        { "classified", [] { throw vx::ClassifiedError("EAccessViolation", "Zugriff €"); },
            "Zugriff € - Access Violation " },
        { "classified unknown", [] { throw vx::ClassifiedError("EMine", "m"); }, "m" },
        { "FileError", [] { throw vx::FileError("/a.jpg", "no such file"); },
            "/a.jpg: no such file - In Out Error " },
        { "ios failure", [] { throw std::ios_base::failure("io"); }, " - In Out Error ", true },
        { "filesystem",
            [] {
                throw std::filesystem::filesystem_error("fs", std::error_code(2, std::generic_category()));
            },
            " - In Out Error ", true },
        { "system_error",
            [] { throw std::system_error(std::error_code(13, std::generic_category()), "open"); },
            "open: Permission denied - OS Error ", true },
        { "bad_alloc", [] { throw std::bad_alloc(); }, "std::bad_alloc - Out Of Memory Error " },
        { "bad_any_cast", [] { (void)std::any_cast<int>(std::any()); },
            "bad any_cast - Invalid Cast Error " },
        { "out_of_range", [] { throw std::out_of_range("index"); }, "index - Range Error " },
        { "range_error", [] { throw std::range_error("range"); }, "range - Range Error " },
        { "invalid_argument", [] { throw std::invalid_argument("'x' is not a number"); },
            "'x' is not a number - Convert error  - Convert Error " },
        { "length_error", [] { throw std::length_error("too long"); }, "too long - List Error " },
        { "domain_error", [] { throw std::domain_error("sqrt of -1"); }, "sqrt of -1 - Math Error " },
        { "division", [] { throw std::domain_error("Division by zero"); },
            "Division by zero - Div By Zero Error " },
        { "overflow_error", [] { throw std::overflow_error("big"); }, "big - Overflow Error " },
        { "underflow_error", [] { throw std::underflow_error("small"); }, "small - Underflow Error " },
        { "logic_error", [] { throw std::logic_error("logic"); }, "logic" },
        { "runtime_error", [] { throw std::runtime_error("runtime"); }, "runtime" },
        { "not a std::exception", [] { throw 42; }, "Unknown exception" },
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            // Records the failure without throwing, so the handler below doesn't swallow it.
            ADD_FAILURE() << c.what << " did not throw";
        } catch (...) {
            // Has to be called inside the handler: std::current_exception returns null once no
            // exception is being handled.
            const QString text = ExceptionLogTextFor(std::current_exception());
            if (c.libraryMessage) {
                EXPECT_TRUE(text.endsWith(c.text)) << c.what << ": " << text.toStdString();
            } else {
                EXPECT_EQ(text, c.text) << c.what;
            }
        }
    }
    // A null pointer gives empty text, not the "Unknown exception" used for a thrown value that is
    // no std::exception.
    EXPECT_EQ(ExceptionLogTextFor(nullptr), QString());
}

} // namespace
