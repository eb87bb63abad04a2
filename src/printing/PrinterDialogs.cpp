/*
 * Shows Qt's page setup and print dialogs through an interface whose implementation can be
 * replaced at run time.
 */
#include "printing/PrinterDialogs.h"

#include <QDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>

namespace vx {

namespace {

class QtPrinterDialogs final : public PrinterDialogs {
public:
    bool setupPrinter(QPrinter& printer, QWidget* parent) override
    {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    bool confirmPrint(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

// Returns a reference to the pointer, so that install can assign through it.
PrinterDialogs*& installed()
{
    static PrinterDialogs* dialogs = nullptr;
    return dialogs;
}

} // namespace

PrinterDialogs& PrinterDialogs::current()
{
    static QtPrinterDialogs qtDialogs;
    return installed() ? *installed() : qtDialogs;
}

// Null brings the Qt dialogs back. The pointer is not owned: d must outlive its installation.
PrinterDialogs* PrinterDialogs::install(PrinterDialogs* d)
{
    PrinterDialogs* previous = installed();
    installed() = d;
    return previous;
}

} // namespace vx
