#pragma once

class QPrinter;
class QWidget;

namespace vx {

// The printer set-up and print dialogs of the preview. The installed one shows
// Qt's dialogs, which offer the system's printers (CUPS) and always printing
// to a PDF file; tests install one that answers at once.
class PrinterDialogs {
public:
    virtual ~PrinterDialogs() = default;

    // Lets the user choose paper and printer settings; false when cancelled.
    virtual bool setupPrinter(QPrinter& printer, QWidget* parent) = 0;
    // Lets the user choose the printer (or a file) and confirm; false when cancelled.
    virtual bool confirmPrint(QPrinter& printer, QWidget* parent) = 0;

    // The dialogs in use; Qt's unless a test installed others.
    static PrinterDialogs& current();
    // Installs d (not owned) and returns the one it replaces; nullptr restores Qt's.
    static PrinterDialogs* install(PrinterDialogs* d);
};

} // namespace vx
