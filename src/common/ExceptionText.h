#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <vector>

namespace vx {

// An error that names its class in the terms of the error log's class table
// ("EConvertError", "EAccessViolation", ...), for code that wants an entry to
// carry that description.
class ClassifiedError : public std::runtime_error {
public:
    ClassifiedError(const QString& className, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_className(className)
    {
    }

    const QString& className() const { return m_className; }

private:
    QString m_className;
};

struct ExceptionSuffix {
    const char* className;
    const char* suffix;
};

// The short English descriptions the error log adds to an exception's message,
// in the order they are added. A class may appear more than once.
const std::vector<ExceptionSuffix>& ExceptionSuffixTable();

// message + the suffix of every table row whose class is exactly className.
QString ExceptionLogText(const QString& message, const QString& className);

// The table's class name that stands for a caught exception; empty when none
// fits. Standard exceptions map by kind:
//   ClassifiedError              its own class name
//   FileError, std::ios_base::failure, std::filesystem::filesystem_error
//                                EInOutError
//   other std::system_error      EOSError
//   std::bad_alloc               EOutOfMemory
//   std::bad_cast                EInvalidCast
//   std::out_of_range, std::range_error
//                                ERangeError
//   std::invalid_argument        EConvertError
//   std::length_error            EListError
//   std::domain_error            EDivByZero when its message speaks of a
//                                division by zero, else EMathError
//   std::overflow_error          EOverflow
//   std::underflow_error         EUnderflow
QString ExceptionClassName(const std::exception& e);

// The log text of a caught exception: its message with the suffixes of its
// class; "Unknown exception" for anything that is not a std::exception, and an
// empty text for no exception.
QString ExceptionLogTextFor(std::exception_ptr e);

} // namespace vx
