#include "platform/Scanner.h"

#include "common/FileError.h"
#include "common/Language.h"
#include "platform/JpegIO.h"
#include "platform/ScanSourceDialog.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

#include <dlfcn.h>
#include <sane/sane.h>

namespace {

using vx::ScanDevice;
using vx::Scanner;
using vx::ScanResult;
using vx::ScanSettings;
using vx::ScanStatus;

// The test backend's own defaults, every one written out: without a test.conf
// it starts with an empty mode and a zero-sized scan area, and since it stays
// loaded for the whole run (below) a setting one test made would otherwise
// stay for the next.
const QStringList kTestBackendDefaults = {
    QStringLiteral("number_of_devices 2"),
    QStringLiteral("mode Gray"),
    QStringLiteral("depth 8"),
    QStringLiteral("hand-scanner false"),
    QStringLiteral("three-pass false"),
    QStringLiteral("three-pass-order RGB"),
    QStringLiteral("resolution_min 1.0"),
    QStringLiteral("resolution_max 1200.0"),
    QStringLiteral("resolution_quant 1.0"),
    QStringLiteral("resolution 50.0"),
    QStringLiteral("test-picture \"Solid black\""),
    QStringLiteral("invert-endianess false"),
    QStringLiteral("read-limit false"),
    QStringLiteral("read-limit-size 1"),
    QStringLiteral("read-delay false"),
    QStringLiteral("read-delay-duration 1000"),
    QStringLiteral("read-status-code \"Default\""),
    QStringLiteral("fuzzy-parameters false"),
    QStringLiteral("ppl-loss 0"),
    QStringLiteral("non-blocking false"),
    QStringLiteral("select-fd false"),
    QStringLiteral("enable-test-options false"),
    QStringLiteral("geometry_min 0.0"),
    QStringLiteral("geometry_max 200.0"),
    QStringLiteral("geometry_quant 1.0"),
    QStringLiteral("tl_x 0.0"),
    QStringLiteral("tl_y 0.0"),
    QStringLiteral("br_x 80.0"),
    QStringLiteral("br_y 100.0"),
};

// The default scan area of 80 x 100 mm at 300 and at 50 dots per inch.
const QSize k300DpiSize(944, 1181);
const QSize k50DpiSize(157, 196);

void writeLines(const QString& path, const QStringList& lines)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((lines.join(u'\n') + u'\n').toUtf8());
}

// SANE's test backend leaks its reader thread's buffer when a scan is
// cancelled (as every scan is at its end) before that thread got to free it;
// the leak checker's suppression names the backend. SANE unloads the backend
// at sane_exit, after which the leak's frames have no name to match, so the
// tests keep it loaded for the whole run.
void keepTestBackendLoaded()
{
    static const bool kept = [] {
        Dl_info info {};
        if (!dladdr(reinterpret_cast<void*>(&sane_init), &info) || !info.dli_fname) {
            return false;
        }
        const QString backend = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath()
            + QStringLiteral("/sane/libsane-test.so.1");
        return dlopen(backend.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) != nullptr;
    }();
    Q_UNUSED(kept);
}

// Every test talks to SANE's "test" backend only, through a private
// configuration folder, so no real scanner is ever probed.
class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLanguage = vx::CurrentLanguage();
        vx::SetCurrentLanguage(vx::kEnglish);
    }

    void TearDown() override
    {
        qunsetenv("SANE_CONFIG_DIR");
        Scanner::setChosenSource(QString());
        vx::ScanSourceDialog::installChooser({});
        vx::SetCurrentLanguage(m_savedLanguage);
    }

    // Must run before the first Scanner of the test: SANE reads the files when
    // it starts. The folder is one for the whole run because SANE takes its
    // name only once per process.
    void useTestBackend(const QStringList& options = {}, bool withBackend = true)
    {
        keepTestBackendLoaded();
        static const QString dir = vx::test::freshDir(QStringLiteral("sane"));
        writeLines(dir + QStringLiteral("dll.conf"),
            withBackend ? QStringList { QStringLiteral("test") } : QStringList {});
        writeLines(dir + QStringLiteral("test.conf"), kTestBackendDefaults + options);
        qputenv("SANE_CONFIG_DIR", dir.toLocal8Bit());
    }

private:
    QString m_savedLanguage;
};

// The test backend makes the picture in a thread of its own, and a cancel
// stops that thread asynchronously: caught inside the C library, it leaves
// a lock held and a later call hangs. Scans that end early (an error, a
// cancel) are therefore small grey ones, 30 KB that the thread hands over
// at once, and wait a moment before the first read so that it has finished.
const ScanSettings kSmallGrey { 50, false };

bool letTheReaderFinish(qint64 done, qint64)
{
    if (done == 0) {
        QThread::msleep(50);
    }
    return true;
}

std::set<QRgb> coloursOf(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours;
}

bool hasColour(const QImage& image)
{
    for (const QRgb pixel : coloursOf(image)) {
        if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)) {
            return true;
        }
    }
    return false;
}

TEST_F(ScannerTest, ListsTheTestBackendsDevices)
{
    useTestBackend();
    const Scanner scanner;
    const vx::ScanDeviceList list = scanner.devices();
    EXPECT_TRUE(list.error.isEmpty()) << list.error.toStdString();
    ASSERT_EQ(list.devices.size(), 2u);
    const ScanDevice& first = list.devices.front();
    EXPECT_EQ(first.name, "test:0");
    EXPECT_EQ(first.vendor, "Noname");
    EXPECT_EQ(first.model, "frontend-tester");
    EXPECT_EQ(first.label(), "Noname frontend-tester (test:0)");
    EXPECT_EQ(list.devices.back().name, "test:1");
}

TEST_F(ScannerTest, WithoutAnyScannerListingAndScanningSayWhy)
{
    useTestBackend({}, false);
    const Scanner scanner;
    const vx::ScanDeviceList list = scanner.devices();
    EXPECT_TRUE(list.devices.empty());
    EXPECT_EQ(list.error, "No scanner was found.");
    const ScanResult result = scanner.acquire();
    EXPECT_EQ(result.status, ScanStatus::Failed);
    EXPECT_EQ(result.message, "No scanner was found.");
    EXPECT_TRUE(result.image.isNull());
}

TEST_F(ScannerTest, ScanningAnUnknownDeviceFails)
{
    useTestBackend();
    const Scanner scanner;
    const ScanResult result = scanner.acquire(QStringLiteral("test:7"));
    EXPECT_EQ(result.status, ScanStatus::Failed);
    EXPECT_EQ(result.message, "The scanner \"test:7\" is not available.");
}

// The frame kinds a scanner can send, each turned into an RGB picture of the
// size the scanner announced.
TEST_F(ScannerTest, FramesOfEveryKindBecomeAPicture)
{
    struct Case {
        const char* name;
        QStringList options;
        ScanSettings settings;
        QSize size;
        std::set<QRgb> onlyColours; // empty: any
        bool colourful;
    };
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    const Case cases[] = {
        { "colour pattern", { "test-picture \"Color pattern\"" }, {}, k300DpiSize, {}, true },
        { "grey", { "test-picture \"Solid white\"" }, { 300, false }, k300DpiSize, { white }, false },
        { "other resolution", { "test-picture \"Solid white\"" }, { 50, true }, k50DpiSize, { white },
            false },
        { "16 bits", { "depth 16", "test-picture \"Solid white\"" }, { 50, true }, k50DpiSize, { white },
            false },
        { "line art white", { "depth 1", "test-picture \"Solid white\"" }, { 50, false }, k50DpiSize,
            { white }, false },
        { "line art black", { "depth 1", "test-picture \"Solid black\"" }, { 50, false }, k50DpiSize,
            { black }, false },
        { "line art grid", { "depth 1", "test-picture \"Grid\"" }, { 50, false }, k50DpiSize,
            { black, white }, false },
        { "three passes", { "three-pass true", "test-picture \"Color pattern\"" }, {}, k300DpiSize, {},
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useTestBackend(c.options);
        const Scanner scanner;
        const ScanResult result = scanner.acquire(QStringLiteral("test:0"), c.settings);
        ASSERT_EQ(result.status, ScanStatus::Ok) << result.message.toStdString();
        EXPECT_TRUE(result.message.isEmpty());
        EXPECT_EQ(result.device, "test:0");
        EXPECT_EQ(result.image.format(), QImage::Format_RGB32);
        EXPECT_EQ(result.image.size(), c.size);
        if (!c.onlyColours.empty()) {
            EXPECT_EQ(coloursOf(result.image), c.onlyColours);
        }
        EXPECT_EQ(hasColour(result.image), c.colourful);
    }
}

// A scanner that sends red, green and blue one after the other, in whatever
// order, gives the same picture as one that sends them together.
TEST_F(ScannerTest, ColourPassesInAnyOrderGiveTheOnePassPicture)
{
    useTestBackend({ "test-picture \"Color pattern\"" });
    QImage onePass;
    {
        const Scanner scanner;
        onePass = scanner.acquire(QStringLiteral("test:0"), { 50, true }).image;
    }
    ASSERT_FALSE(onePass.isNull());
    for (const char* order : { "RGB", "BGR", "GRB" }) {
        SCOPED_TRACE(order);
        useTestBackend({ "test-picture \"Color pattern\"", "three-pass true",
            QStringLiteral("three-pass-order %1").arg(QLatin1String(order)) });
        const Scanner scanner;
        const ScanResult result = scanner.acquire(QStringLiteral("test:0"), { 50, true });
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(result.image, onePass);
    }
}

TEST_F(ScannerTest, AHandScannerOfUnknownLengthIsReadToItsEnd)
{
    useTestBackend({ "hand-scanner true", "test-picture \"Solid white\"" });
    const Scanner scanner;
    qint64 lastTotal = 0;
    const ScanResult result
        = scanner.acquire(QStringLiteral("test:0"), { 50, true }, [&](qint64, qint64 total) {
              lastTotal = total;
              return true;
          });
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(lastTotal, -1);
    EXPECT_GT(result.image.width(), 0);
    EXPECT_GT(result.image.height(), 0);
    EXPECT_EQ(coloursOf(result.image), std::set<QRgb> { qRgb(255, 255, 255) });
}

TEST_F(ScannerTest, ProgressRisesToTheWholePicture)
{
    useTestBackend();
    const Scanner scanner;
    qint64 previous = 0;
    qint64 last = 0;
    qint64 total = 0;
    bool rising = true;
    const ScanResult result = scanner.acquire(QStringLiteral("test:0"), {}, [&](qint64 done, qint64 all) {
        rising = rising && done >= previous;
        previous = last = done;
        total = all;
        return true;
    });
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(rising);
    EXPECT_EQ(total, qint64(k300DpiSize.width()) * 3 * k300DpiSize.height());
    EXPECT_EQ(last, total);
}

TEST_F(ScannerTest, CancellingStopsTheScanAndFreesTheScanner)
{
    useTestBackend();
    const Scanner scanner;
    int calls = 0;
    qint64 doneWhenCancelled = -1;
    const ScanResult cancelled
        = scanner.acquire(QStringLiteral("test:0"), kSmallGrey, [&](qint64 done, qint64 total) {
              ++calls;
              doneWhenCancelled = done;
              letTheReaderFinish(done, total);
              return false;
          });
    EXPECT_EQ(cancelled.status, ScanStatus::Cancelled);
    EXPECT_EQ(cancelled.message, "Scanning was cancelled.");
    EXPECT_TRUE(cancelled.image.isNull());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(doneWhenCancelled, 0); // before the first data
    // The device was given back: the next scan works.
    EXPECT_TRUE(scanner.acquire(QStringLiteral("test:0"), { 50, true }).ok());
}

TEST_F(ScannerTest, AScannerInUseIsReportedBusy)
{
    useTestBackend();
    const Scanner first;
    const Scanner second;
    ScanResult during;
    bool asked = false;
    const ScanResult result = first.acquire(QStringLiteral("test:0"), { 50, true }, [&](qint64, qint64) {
        if (!asked) {
            asked = true;
            during = second.acquire(QStringLiteral("test:0"), { 50, true });
        }
        return true;
    });
    EXPECT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(during.status, ScanStatus::Failed);
    EXPECT_EQ(during.message, "The scanner \"test:0\" is busy. Please try again later.");
    // The other test device is a scanner of its own.
    EXPECT_TRUE(second.acquire(QStringLiteral("test:1"), { 50, true }).ok());
}

// What the scanner reports while the picture is read becomes a message, and
// the scan ends cleanly.
TEST_F(ScannerTest, ReadErrorsBecomeMessages)
{
    struct Case {
        const char* code;
        ScanStatus status;
        const char* message;
    };
    const Case cases[] = {
        { "SANE_STATUS_IO_ERROR", ScanStatus::Failed, "Error communicating with the scanner \"test:0\"." },
        { "SANE_STATUS_JAMMED", ScanStatus::Failed,
            "The paper is jammed in the document feeder of the scanner \"test:0\"." },
        { "SANE_STATUS_NO_DOCS", ScanStatus::Failed, "There is no document in the scanner \"test:0\"." },
        { "SANE_STATUS_COVER_OPEN", ScanStatus::Failed, "The cover of the scanner \"test:0\" is open." },
        { "SANE_STATUS_NO_MEM", ScanStatus::Failed, "There is not enough memory for the scan." },
        { "SANE_STATUS_ACCESS_DENIED", ScanStatus::Failed, "Access to the scanner \"test:0\" was denied." },
        { "SANE_STATUS_DEVICE_BUSY", ScanStatus::Failed,
            "The scanner \"test:0\" is busy. Please try again later." },
        { "SANE_STATUS_CANCELLED", ScanStatus::Cancelled, "Scanning was cancelled." },
        { "SANE_STATUS_UNSUPPORTED", ScanStatus::Failed,
            "The scanner \"test:0\" reports an error: Operation not supported" },
        // The data simply ends: nothing was read, so there is no picture.
        { "SANE_STATUS_EOF", ScanStatus::Failed, "The scanner \"test:0\" delivered no picture." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        useTestBackend({ QStringLiteral("read-status-code \"%1\"").arg(QLatin1String(c.code)) });
        const Scanner scanner;
        const ScanResult result = scanner.acquire(QStringLiteral("test:0"), kSmallGrey, letTheReaderFinish);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(result.image.isNull());
    }
}

TEST_F(ScannerTest, WithoutADeviceTheChosenSourceElseTheFirstIsUsed)
{
    useTestBackend();
    const Scanner scanner;
    EXPECT_EQ(scanner.acquire({}, { 50, true }).device, "test:0");
    Scanner::setChosenSource(QStringLiteral("test:1"));
    const ScanResult chosen = scanner.acquire({}, { 50, true });
    EXPECT_TRUE(chosen.ok());
    EXPECT_EQ(chosen.device, "test:1");
}

TEST_F(ScannerTest, TheMessagesFollowTheLanguage)
{
    useTestBackend();
    vx::SetCurrentLanguage(vx::kGerman);
    const Scanner scanner;
    EXPECT_EQ(scanner.acquire(QStringLiteral("test:7")).message,
        QStringLiteral("Der Scanner \"test:7\" ist nicht verf\u00FCgbar."));
}

TEST_F(ScannerTest, TheScanIsSavedAsAColourJpegInTheDataFolder)
{
    const QString data = vx::test::freshDir(QStringLiteral("data"));
    QImage grey(40, 30, QImage::Format_Grayscale8);
    grey.fill(128);
    const QString path = vx::SaveScannedPicture(grey, data);
    EXPECT_EQ(path, data + QStringLiteral("DScan.jpg"));
    EXPECT_EQ(vx::ScannedPictureName(data.chopped(1)), path);
    const vx::JpegHeader header = vx::readJpegHeader(path);
    EXPECT_EQ(header.size(), QSize(40, 30));
    EXPECT_EQ(header.subsampling, vx::JpegSubsampling::S422);
    EXPECT_EQ(header.colourSpace, vx::JpegColourSpace::YCbCr);

    EXPECT_THROW(vx::SaveScannedPicture(grey, data + QStringLiteral("missing/")), vx::FileError);
}

TEST_F(ScannerTest, TheSourceDialogListsTheScannersAndPreselectsTheChosenOne)
{
    const std::vector<ScanDevice> devices
        = { { "a:1", "Acme", "Flat", "flatbed scanner" }, { "b:2", "", "", "virtual device" } };
    vx::ScanSourceDialog dialog(devices, QStringLiteral("b:2"));
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Acme Flat (a:1)");
    EXPECT_EQ(list->item(1)->text(), "b:2");
    EXPECT_EQ(dialog.selectedDevice(), "b:2");
    list->setCurrentRow(0);
    EXPECT_EQ(dialog.selectedDevice(), "a:1");

    EXPECT_EQ(vx::ScanSourceDialog(devices, QStringLiteral("gone:0")).selectedDevice(), "a:1");
    EXPECT_EQ(vx::ScanSourceDialog({}, QString()).selectedDevice(), QString());
}

TEST_F(ScannerTest, AnInstalledChooserAnswersInPlaceOfTheDialog)
{
    QString offered;
    vx::ScanSourceDialog::installChooser([&](const std::vector<ScanDevice>& devices, const QString& current) {
        offered = current;
        return std::optional<QString>(devices.back().name);
    });
    const std::optional<QString> chosen
        = vx::ScanSourceDialog::choose(nullptr, { { "a:1", "", "", "" }, { "b:2", "", "", "" } }, "a:1");
    EXPECT_EQ(offered, "a:1");
    EXPECT_EQ(chosen, std::optional<QString>("b:2"));
}

TEST_F(ScannerTest, TheProgressWindowDeliversThePicture)
{
    useTestBackend();
    const Scanner scanner;
    const ScanResult result = vx::AcquireWithProgressWindow(nullptr, scanner, QStringLiteral("test:0"));
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(result.image.size(), k300DpiSize);
}

TEST_F(ScannerTest, TheProgressWindowsCancelButtonStopsASlowScan)
{
    // One byte per read: the scan takes many times longer than the click,
    // which comes as soon as the window shows the first progress.
    useTestBackend({ "read-limit true", "read-limit-size 1" });
    const Scanner scanner;
    QString buttonText;
    QTimer::singleShot(0, [&buttonText] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<QProgressDialog*>(widget);
            auto* bar = window ? window->findChild<QProgressBar*>() : nullptr;
            auto* button = window ? window->findChild<QPushButton*>() : nullptr;
            if (bar && button) {
                buttonText = button->text();
                QObject::connect(bar, &QProgressBar::valueChanged, button, [button](int value) {
                    if (value > 0) {
                        button->click();
                    }
                });
            }
        }
    });
    const ScanResult result
        = vx::AcquireWithProgressWindow(nullptr, scanner, QStringLiteral("test:0"), kSmallGrey);
    EXPECT_EQ(buttonText, "Cancel");
    EXPECT_EQ(result.status, ScanStatus::Cancelled);
    EXPECT_EQ(result.message, "Scanning was cancelled.");
}

} // namespace
