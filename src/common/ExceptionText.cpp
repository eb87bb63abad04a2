/*
 * Turns a caught exception into the text of a log entry. ExceptionLogTextFor rethrows the stored
 * exception to get at its type, ExceptionClassName translates that type into a class name of the
 * log's vocabulary, and ExceptionLogText appends the descriptions the suffix table holds for this
 * name. The two tables are constant, and the order of their rows matters in both: in one it sets
 * the order of the suffixes, in the other it decides which kind wins.
 */
#include "common/ExceptionText.h"

#include "common/FileError.h"

#include <filesystem>
#include <ios>
#include <new>
#include <system_error>
#include <typeinfo>

namespace vx {

// The reference stays valid until the program ends, since the table is a function-local static
// built at the first call.
const std::vector<ExceptionSuffix>& ExceptionSuffixTable()
{
    static const std::vector<ExceptionSuffix> table = {
        { "EAbort", " - Abort without dialog " },
        { "EAbstractError", " - Abstract method error " },
        { "EAssertionFailed", " - Assert call failed " },
        { "EBitsError", " - Boolean array error " },
        { "ECommonCalendarError", " - Calendar calc error " },
        { "EDateTimeError", " - DateTime calc error " },
        { "EMonthCalError", " - Month calc error " },
        { "EConvertError", " - Convert error " },
        { "EControlC", " - User abort occured " },
        { "EExternal", " - Hardware/Windows error " },
        { "EHeapException", " - Heap Exception Error " },
        { "EOutOfMemory", " - Out Of Memory Error " },
        { "EInOutError", " - In Out Error " },
        { "EZeroDivide", " - Zero Divide Error " },
        { "EIntError", " - Int Error Error " },
        { "EDivByZero", " - Div By Zero Error " },
        { "ERangeError", " - Range Error " },
        { "EIntOverflow", " - Int Overflow Error " },
        { "EMathError", " - Math Error " },
        { "EInvalidOp", " - Invalid Op Error " },
        { "EOverflow", " - Overflow Error " },
        { "EUnderflow", " - Underflow Error " },
        { "EInvalidPointer", " - Invalid Pointer Error " },
        { "EInvalidCast", " - Invalid Cast Error " },
        { "EConvertError", " - Convert Error " },
        { "EAccessViolation", " - Access Violation " },
        { "EPrivilege", " - Privilege Error " },
        { "EStackOverflow", " - Stack Overflow Error " },
        { "EVariantError", " - Variant Error " },
        { "EPropReadOnly", " - Prop ReadOnly Error " },
        { "EPropWriteOnly", " - Prop WriteOnly Error " },
        { "EAssertionFailed", " - Assertion Failed Error " },
        { "EIntfCastError", " - IntfCast Error " },
        { "EInvalidContainer", " - Invalid Container Error " },
        { "EInvalidInsert", " - Invalid Insert Error " },
        { "EPackageError", " - Package Error " },
        { "EOSError", " - OS Error " },
        { "EWin32Error", " - Win32 Error " },
        { "ESafecallException", " - Safecall Exception " },
        { "EInvalidOperation", " - Invalid Operation " },
        { "EMenuError", " - Menu Error " },
        { "EParserError", " - Parser Error " },
        { "EThread", " - Thread Error " },
        { "EInvalidGraphicOperation", " - Invalid Graphic Operation " },
        { "EInvalidImage", " - Invalid Image " },
        { "EListError", " - List Error " },
        { "EMCIDeviceError", " - MCI Device Error " },
        { "EOutOfResources", " - Out Of Resources " },
        { "EReadError", " - Read Error " },
        { "EResNotFound", " - Res Not Found " },
        { "EStringListError", " - StringList Error " },
        { "EStreamError", " - Stream Error " },
        { "ETreeViewError", " - TreeView Error " },
        { "EWriteError", " - Write Error " },
    };
    return table;
}

QString ExceptionLogText(const QString& message, const QString& className)
{
    QString text = message;
    // The loop does not stop at a match, because a class may have several rows: "EConvertError"
    // gets " - Convert error " and later " - Convert Error ". The comparison is exact and
    // case-sensitive; an empty or unlisted name leaves the message as it is.
    for (const ExceptionSuffix& row : ExceptionSuffixTable()) {
        if (className == QLatin1String(row.className)) {
            text += QLatin1String(row.suffix);
        }
    }
    return text;
}

namespace {

// The pointer form of dynamic_cast gives null on a mismatch instead of throwing. Classes derived
// from T match as well, which is why the order of StandardKinds matters.
template <typename T> bool isA(const std::exception& e)
{
    return dynamic_cast<const T*>(&e) != nullptr;
}

// The standard library has no type of its own for this case, so the message decides: a
// domain_error saying "Division by zero" matches, whatever its case. Its row must stand before the
// plain domain_error row, which would otherwise take it.
bool isDivisionByZero(const std::exception& e)
{
    return isA<std::domain_error>(e)
        && QString::fromUtf8(e.what()).contains(QLatin1String("by zero"), Qt::CaseInsensitive);
}

// A plain function pointer lets a row use either an instance of isA or a hand-written test such as
// isDivisionByZero.
struct StandardKind {
    bool (*matches)(const std::exception&);
    const char* className;
};

// Derived kinds come before their bases: a FileError is a runtime_error, an
// ios_base::failure a system_error.
const StandardKind StandardKinds[] = {
    { isA<FileError>, "EInOutError" },
    { isA<std::ios_base::failure>, "EInOutError" },
    { isA<std::filesystem::filesystem_error>, "EInOutError" },
    { isA<std::system_error>, "EOSError" },
    { isA<std::bad_alloc>, "EOutOfMemory" },
    { isA<std::bad_cast>, "EInvalidCast" },
    { isA<std::out_of_range>, "ERangeError" },
    { isA<std::range_error>, "ERangeError" },
    { isA<std::invalid_argument>, "EConvertError" },
    { isA<std::length_error>, "EListError" },
    { isDivisionByZero, "EDivByZero" },
    { isA<std::domain_error>, "EMathError" },
    { isA<std::overflow_error>, "EOverflow" },
    { isA<std::underflow_error>, "EUnderflow" },
};

} // namespace

QString ExceptionClassName(const std::exception& e)
{
    // An error that brings its own class name is asked first, and the name is passed on unchecked;
    // if the suffix table does not list it, the message simply gets no suffix.
    if (const auto* classified = dynamic_cast<const ClassifiedError*>(&e)) {
        return classified->className();
    }
    // The first matching row wins. A plain std::runtime_error or std::logic_error matches none, so
    // the result is empty and the message is logged without a suffix.
    for (const StandardKind& kind : StandardKinds) {
        if (kind.matches(e)) {
            return QLatin1String(kind.className);
        }
    }
    return QString();
}

QString ExceptionLogTextFor(std::exception_ptr e)
{
    // std::rethrow_exception must not be called with a null pointer, so this case ends here.
    if (!e) {
        return QString();
    }
    try {
        // An exception_ptr gives no direct access to its object; throwing it again and catching it
        // by reference keeps the dynamic type that ExceptionClassName needs.
        std::rethrow_exception(e);
    } catch (const std::exception& caught) {
        // The message is read as UTF-8, matching ClassifiedError, which stores it with
        // toStdString.
        return ExceptionLogText(QString::fromUtf8(caught.what()), ExceptionClassName(caught));
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

} // namespace vx
