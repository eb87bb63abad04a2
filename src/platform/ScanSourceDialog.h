#pragma once

#include "platform/Scanner.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QListWidget;

namespace vx {

// The list of scanners to choose the source from, with OK and Cancel.
class ScanSourceDialog : public QDialog {
    Q_OBJECT
public:
    // current is preselected when it is in the list, else the first scanner.
    ScanSourceDialog(
        const std::vector<ScanDevice>& devices, const QString& current, QWidget* parent = nullptr);

    // The device name of the selected row; empty when nothing is selected.
    QString selectedDevice() const;

    // Shows the dialog (or asks the installed chooser) and returns the
    // device chosen; nothing when cancelled.
    static std::optional<QString> choose(
        QWidget* parent, const std::vector<ScanDevice>& devices, const QString& current);

    // Tests answer in place of the dialog; an empty function restores it.
    using Chooser = std::function<std::optional<QString>(
        const std::vector<ScanDevice>& devices, const QString& current)>;
    static void installChooser(Chooser chooser);

private:
    std::vector<ScanDevice> m_devices;
    QListWidget* m_list = nullptr;
};

// Scanner::acquire() on a worker thread while a modal progress window with a
// cancel button keeps the program responsive; returns when the scan has
// ended, cancelled by the button or not.
ScanResult AcquireWithProgressWindow(QWidget* parent, const Scanner& scanner,
    const QString& device = QString(), const ScanSettings& settings = {});

} // namespace vx
