/*
 * Lets the user pick a scanner from a modal list and runs one scan behind a progress window.
 * choose() asks an installed chooser first and builds the dialog when there is none; a row's
 * number in the list is also its index in m_devices, which ties the label shown to the device name
 * returned. AcquireWithProgressWindow() scans on a worker thread while a local event loop serves
 * the window. Progress reaches the window as queued calls, and cancelling reaches the worker
 * through an atomic flag read at its next progress report.
 */
#include "platform/ScanSourceDialog.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <thread>
#include <utility>

namespace vx {

namespace {

const LanguageLiterals kTitle = {
    .german = QStringLiteral("Scanner ausw\u00E4hlen"),
    .english = QStringLiteral("Select scanner"),
    .italian = QStringLiteral("Seleziona lo scanner"),
    .spanish = QStringLiteral("Seleccionar esc\u00E1ner"),
    .french = QStringLiteral("Choisir le scanner"),
};

const LanguageLiterals kCancel = {
    .german = QStringLiteral("Abbrechen"),
    .english = QStringLiteral("Cancel"),
    .italian = QStringLiteral("Annulla"),
    .spanish = QStringLiteral("Cancelar"),
    .french = QStringLiteral("Annuler"),
};

const LanguageLiterals kScanning = {
    .german = QStringLiteral("Bild wird eingelesen \u2026"),
    .english = QStringLiteral("Scanning the picture \u2026"),
    .italian = QStringLiteral("Scansione dell'immagine in corso \u2026"),
    .spanish = QStringLiteral("Escaneando la imagen \u2026"),
    .french = QStringLiteral("Num\u00E9risation de l'image en cours \u2026"),
};

QString text(const LanguageLiterals& literals)
{
    return pickByLanguage(CurrentLanguage(), literals);
}

ScanSourceDialog::Chooser& installedChooser()
{
    // Created on first use, so it does not depend on the initialization order of other files. An
    // empty function tests false, which selects the real dialog.
    static ScanSourceDialog::Chooser chooser;
    return chooser;
}

} // namespace

ScanSourceDialog::ScanSourceDialog(
    const std::vector<ScanDevice>& devices, const QString& current, QWidget* parent)
    : QDialog(parent)
    , m_devices(devices)
    , m_list(new QListWidget(this))
{
    setWindowTitle(text(kTitle));
    int selected = 0;
    for (int i = 0; i < int(m_devices.size()); ++i) {
        m_list->addItem(m_devices[size_t(i)].label());
        // If two entries share the name, the last one wins; without a match row 0 stays selected.
        if (m_devices[size_t(i)].name == current) {
            selected = i;
        }
    }
    m_list->setCurrentRow(m_devices.empty() ? -1 : selected);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(text(kCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Activating a row with the keyboard or mouse counts as OK.
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

QString ScanSourceDialog::selectedDevice() const
{
    const int row = m_list->currentRow();
    // The lower bound covers -1, the row Qt reports when nothing is selected.
    return row >= 0 && row < int(m_devices.size()) ? m_devices[size_t(row)].name : QString();
}

std::optional<QString> ScanSourceDialog::choose(
    QWidget* parent, const std::vector<ScanDevice>& devices, const QString& current)
{
    if (const Chooser& chooser = installedChooser()) {
        return chooser(devices, current);
    }
    ScanSourceDialog dialog(devices, current, parent);
    // OK without a selected row, as with an empty list, counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedDevice().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedDevice();
}

void ScanSourceDialog::installChooser(Chooser chooser)
{
    installedChooser() = std::move(chooser);
}

ScanResult AcquireWithProgressWindow(
    QWidget* parent, const Scanner& scanner, const QString& device, const ScanSettings& settings)
{
    QProgressDialog window(text(kScanning), text(kCancel), 0, 100, parent);
    window.setWindowTitle(text(kScanning));
    window.setWindowModality(Qt::ApplicationModal);
    // Without these two settings the window would reset and hide at 100 percent, while the worker
    // may still be reading.
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumDuration(0);
    window.setValue(0);
    std::atomic<bool> cancelled { false };
    QObject::connect(&window, &QProgressDialog::canceled, [&cancelled] { cancelled = true; });

    // The worker only posts to the window; both the window and the loop
    // outlive it, and calls still queued for the window when it goes are dropped.
    QEventLoop loop;
    ScanResult result;
    std::thread worker([&] {
        int shown = 0;
        const auto progress = [&](qint64 done, qint64 total) {
            // 3,000,000 of 12,000,000 bytes gives 25; an unknown total gives -1, which switches
            // the window to a busy indicator.
            const int percent = total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : -1;
            // Posting only changed percentages keeps the many small reads of a scan from flooding
            // the event queue.
            if (percent != shown) {
                shown = percent;
                QMetaObject::invokeMethod(
                    &window,
                    [&window, percent] {
                        if (percent < 0) {
                            window.setRange(0, 0);
                        } else {
                            window.setValue(percent);
                        }
                    },
                    Qt::QueuedConnection);
            }
            return !cancelled.load();
        };
        result = scanner.acquire(device, settings, progress);
        // Queued, so that a scan ending before loop.exec() starts still ends the loop; a direct
        // quit() at that moment would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The join makes the worker's write to result visible here, and a thread must be joined before
    // it is destroyed.
    worker.join();
    return result;
}

} // namespace vx
