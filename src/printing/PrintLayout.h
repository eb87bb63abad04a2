#pragma once

#include "printing/Report.h"

#include <QDate>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace vx {

class PicturePipeline;
class WorkFolder;
class PrinterDialogs;

// A picture made ready for its field: read, scaled, turned and framed, and
// written as the print copy. `error` tells why there is none.
struct PreparedPicture {
    QImage image;
    QSize original; // the upright picture's size before scaling
    QString error;
};

// What the four print layouts share: the job list and the options the print
// module sets, the report they fill, the pictures prepared ahead on workers,
// the print copies in a private folder of the run, and the progress signal.
//
// Job lines are "name|text"; the names are looked up in FPrintWorkFolder,
// which is only ever read. The print copies live in a private work folder of
// the run that CleanupPrintFiles (and the destructor) removes.
class PrintLayout : public QObject {
    Q_OBJECT
public:
    // The work for one picture on a worker thread. It may read only what
    // the layout copied into it when the run started.
    using PictureWorkFn = std::function<PreparedPicture(const QString& path, const QString& copyPath)>;

    ~PrintLayout() override;

    QStringList FPictureList;
    QString FPrintWorkFolder; // ends with "/"
    QString FProductName;
    int FPictureSize = 0;
    int FCardWidth = 0;
    bool FDinFormat = false;
    bool FAlbum = false;
    bool FCenterImages = false;
    QString FAlbumTitle;
    QString FBackgroundImage;
    bool FShadow = false;
    bool FPrintTexts = false;
    bool FPrintFileNames = false;
    bool FPrintFooter = true;
    int FIndex = 0;
    // The date in the footer; today when not set.
    QDate FPrintDate;

    Report& QuickRep() { return m_report; }

    // Sizes of zero or less cannot be printed: the message for them, or empty.
    virtual QString sizeProblem() const;

    // Makes the pages. Throws when the report cannot be made at all; a
    // picture that cannot be read only leaves its field empty (see failures()).
    void Prepare();
    // The pictures of the last run that could not be printed: "name: reason".
    QStringList failures() const { return m_failures; }

    // The print module's entry: checks the sizes, makes the pages, tells the
    // user about pictures left out, shows the preview modally and cleans up.
    // False when nothing could be shown (the user has been told why).
    bool Preview(QWidget* parent = nullptr, PrinterDialogs* dialogs = nullptr);

    // Line i of the job list: the picture's path and its text.
    void ResolvePrintPicture(int i, QString& path, QString& text) const;
    // Progress of the run in percent, by signal.
    void WritePrintProgress(int percent);
    // Removes the run's print copies.
    void CleanupPrintFiles();
    // The folder of this run's print copies ("" before the first run).
    QString printCopyFolder() const;

signals:
    void printProgress(int percent);
    void pictureFailed(const QString& path, const QString& reason);

protected:
    PrintLayout(const QPageSize& paper, const QMarginsF& marginsMm);

    virtual void BeforePrint();
    virtual void OnNeedData(bool& moreData) = 0;
    virtual PictureWorkFn pictureWork() const = 0;

    // The prepared picture of job line i (waits for its worker). A failure
    // is logged and remembered; the picture is then null.
    PreparedPicture takePicture(int i);
    QString footerText() const;
    int lineCount() const { return int(FPictureList.size()); }

    Report m_report;

private:
    void startRun();

    std::unique_ptr<WorkFolder> m_copies;
    std::unique_ptr<PicturePipeline> m_pipeline;
    QStringList m_failures;
};

// The pieces the workers use: the upright size of a picture file without
// decoding it, and the picture decoded at no less than `cover` (JPEGs are
// reduced while decoding). Both throw FileError.
QSize printPictureSize(const QString& path);
QImage loadPrintPicture(const QString& path, QSize cover);
// Writes the print copy (JPEG 4:2:2, quality factor 4) and returns the
// pixels as the copy holds them. Throws FileError.
QImage writePrintCopy(const QImage& picture, const QString& copyPath);

} // namespace vx
