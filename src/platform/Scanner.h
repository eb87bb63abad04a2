#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace vx {

// Scanning one picture through SANE, the scanner interface of Linux. Nothing
// here shows a message: every failure comes back as a text in the current
// language for the caller to show.

// One scanner SANE knows about.
struct ScanDevice {
    QString name; // SANE's device name, e.g. "epson2:libusb:001:004"; what a scan is started with
    QString vendor;
    QString model;
    QString type; // "flatbed scanner", "virtual device", ...

    // "vendor model (name)", the text the source list shows.
    QString label() const;
};

struct ScanDeviceList {
    std::vector<ScanDevice> devices;
    QString error; // empty when the list could be read and holds at least one scanner
};

// What a scan asks of the scanner. The scanner's own defaults hold for
// everything else (scan area, depth, source).
struct ScanSettings {
    int resolutionDpi = 300; // the nearest value the scanner offers is taken
    bool colour = true; // "Color" mode, else "Gray", when the scanner offers the mode
};

enum class ScanStatus { Ok, Cancelled, Failed };

struct ScanResult {
    ScanStatus status = ScanStatus::Failed;
    QImage image; // Format_RGB32; set only when status is Ok
    QString message; // why not, in the current language; empty when Ok
    QString device; // the scanner used (or tried)

    bool ok() const { return status == ScanStatus::Ok; }
};

// Asked while a scan runs, when a frame starts and after every read: bytes
// read so far and the expected total (-1 when the scanner cannot tell, as
// with hand scanners). Returning false cancels.
using ScanProgress = std::function<bool(qint64 done, qint64 total)>;

// The scanner object: holds SANE open while it lives (SANE is started with
// the first object of the process and ended with the last), lists the
// scanners and scans pictures. Listing belongs to the thread that made the
// object; acquire() may run on a worker thread, one scan at a time per object.
class Scanner {
public:
    Scanner();
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // All scanners, local and network ones. Probing can take a few seconds.
    ScanDeviceList devices() const;

    // Scans one picture. An empty device means the chosen source, else the
    // first scanner found. Multi-pass scanners (one frame per colour) are
    // put together; grey and line-art scans come out as RGB pictures.
    ScanResult acquire(const QString& device = QString(), const ScanSettings& settings = {},
        const ScanProgress& progress = {}) const;

    // The source chosen by the user for this run of the program; kept when
    // the scanner object is freed, as a scanner driver keeps its default.
    static QString chosenSource();
    static void setChosenSource(const QString& device);

private:
    QString m_startError; // why SANE could not be started; empty when it runs
};

// Where a scanned picture is written before it joins the show: the data
// folder's "DScan.jpg".
QString ScannedPictureName(const QString& dataFolder);

// Writes the scan as ScannedPictureName(dataFolder): a colour JPEG at the
// program's quality factor 4. Returns the path; throws FileError.
QString SaveScannedPicture(const QImage& image, const QString& dataFolder);

} // namespace vx
