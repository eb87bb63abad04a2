/*
 * Prints two layouts without picture texts: an overview with four small pictures to a row, and a
 * photo card with one picture per detail band. In both, the constructor creates the named
 * controls, BeforePrint sets them up for a run, the function from pictureWork scales and stores a
 * picture, and OnNeedData puts prepared pictures into the band and moves FIndex on. The overview
 * advances by a whole row, the card by one line.
 */
#include "printing/PrintLayouts.h"

#include "printing/PrintTexts.h"

namespace vx {

namespace {

constexpr int kSlots = 4;
// The columns lie 176 apart, so a label 169 wide leaves a gap of 7 to the next. The last label is
// only 161 wide and ends at 536 + 161 = 697.
constexpr int kSlotLeft[kSlots] = { 8, 184, 360, 536 };

QString imageName(int slot)
{
    return QStringLiteral("QRImage%1").arg(slot + 1);
}

// Slots 0 to 3 give QRLabel3 to QRLabel6; QRLabel1 is the footer's text.
QString labelName(int slot)
{
    return QStringLiteral("QRLabel%1").arg(slot + 3);
}

} // namespace

TQRThumbnailForm::TQRThumbnailForm()
    : PrintLayout(QPageSize(QPageSize::A4), QMarginsF(12.7, 12.7, 12.7, 12.7))
{
    Report& r = m_report;
    r.PageHeaderBand.enabled = false;
    ReportControl& header = r.TitleBand.add(ReportControlKind::Label, QStringLiteral("HeaderQRLabel"), {});
    header.font = reportFont(QStringLiteral("Arial"), 12);
    header.wordWrap = true;
    header.alignment = Qt::AlignHCenter | Qt::AlignTop;

    r.DetailBand.height = 153;
    for (int k = 0; k < kSlots; ++k) {
        r.DetailBand.add(ReportControlKind::Image, imageName(k), QRect(kSlotLeft[k], 28, 0, 0));
        ReportControl& label = r.DetailBand.add(
            ReportControlKind::Label, labelName(k), QRect(kSlotLeft[k], 8, k == kSlots - 1 ? 161 : 169, 17));
        label.font = reportFont(QStringLiteral("Arial"), 8);
    }

    r.PageFooterBand.height = 24;
    r.PageFooterBand.add(ReportControlKind::PageNumber, QStringLiteral("QRSysData2"), QRect(0, 4, 200, 17))
        .caption
        = QStringLiteral("Seite ");
    r.PageFooterBand
        .add(ReportControlKind::Label, QStringLiteral("QRLabel1"), QRect(r.bandWidth() - 450, 4, 450, 17))
        .alignment
        = Qt::AlignRight | Qt::AlignTop;
}

QString TQRThumbnailForm::sizeProblem() const
{
    return {}; // the overview's pictures have a fixed size
}

void TQRThumbnailForm::BeforePrint()
{
    PrintLayout::BeforePrint();
    Report& r = m_report;
    ReportControl& number = r.PageFooterBand.control(QStringLiteral("QRSysData2"));
    // OnNeedData whitens the number in a run without footer, so black has to be restored for the
    // next one.
    number.color = Qt::black;
    r.PageFooterBand.control(QStringLiteral("QRLabel1")).caption = footerText();
    ReportControl& header = r.TitleBand.control(QStringLiteral("HeaderQRLabel"));
    header.caption = FAlbumTitle;
    r.TitleBand.height = FAlbumTitle.isEmpty() ? 0 : 40;
    header.geometry = QRect(0, 0, r.bandWidth(), r.TitleBand.height);
}

PrintLayout::PictureWorkFn TQRThumbnailForm::pictureWork() const
{
    // Captures nothing, since a thumbnail's size follows from the original picture alone.
    return [](const QString& path, const QString& copyPath) {
        PreparedPicture result;
        result.original = printPictureSize(path);
        const QSize size = thumbnailSize(result.original);
        result.image = writePrintCopy(resizeBicubic(loadPrintPicture(path, size), size), copyPath);
        return result;
    };
}

void TQRThumbnailForm::OnNeedData(bool& moreData)
{
    const int n = lineCount();
    moreData = FIndex < n;
    if (!FPrintFooter) {
        m_report.PageFooterBand.control(QStringLiteral("QRSysData2")).color = Qt::white;
        m_report.PageFooterBand.control(QStringLiteral("QRLabel1")).caption.clear();
    }
    if (!moreData) {
        return;
    }
    for (int k = 0; k < kSlots; ++k) {
        ReportControl& image = m_report.DetailBand.control(imageName(k));
        ReportControl& label = m_report.DetailBand.control(labelName(k));
        const int line = FIndex + k;
        // The controls still hold the row before, so slots past the last line must be emptied or
        // they would print its pictures again.
        if (line >= n) {
            label.caption.clear();
            image.picture = QImage();
            image.geometry.setSize(QSize(0, 0));
            continue;
        }
        QString path;
        QString text; // the overview prints no texts
        ResolvePrintPicture(line, path, text);
        const PreparedPicture picture = takePicture(line);
        label.caption = FPrintFileNames ? PrintDisplayName(path) : QString();
        image.picture = picture.image;
        image.geometry.setSize(picture.image.size());
        // Counted from the row's first line, so the slots of a row agree: with 6 lines the second
        // row gives 4 * 100 / 6 = 66.
        m_report.setProgress(FIndex * 100 / n);
        // The row reports once, after its second picture; a last row of one stays silent.
        if (k == 1) {
            WritePrintProgress(m_report.progress());
        }
    }
    FIndex += kSlots;
}

// ExactMatch keeps Qt from replacing the sheet with a standard size that is merely close. The
// detail band is the only one in use.
TQRBildMFormCard9x13::TQRBildMFormCard9x13()
    : PrintLayout(QPageSize(QSizeF(130.05, 180.09), QPageSize::Millimeter, QStringLiteral("Photo card"),
                      QPageSize::ExactMatch),
        QMarginsF(0, 0, 0, 0))
{
    m_report.PageHeaderBand.enabled = false;
    m_report.TitleBand.enabled = false;
    m_report.PageFooterBand.enabled = false;
    m_report.DetailBand.add(ReportControlKind::Image, QStringLiteral("QRImage1"), {});
}

QString TQRBildMFormCard9x13::sizeProblem() const
{
    if (FPictureSize <= 0 || FCardWidth <= 0) {
        return PrintTexts::message(m_report.Language, PrintTexts::SizeNotPositive);
    }
    return {};
}

void TQRBildMFormCard9x13::BeforePrint()
{
    PrintLayout::BeforePrint();
    // The card sits at the top left of the sheet, in the sheet's 96-dpi pixels.
    m_report.setPageArea(QSize(FCardWidth, FPictureSize + 1));
    m_report.DetailBand.height = FPictureSize;
    m_report.DetailBand.control(QStringLiteral("QRImage1")).geometry = QRect(0, 0, FCardWidth, FPictureSize);
}

PrintLayout::PictureWorkFn TQRBildMFormCard9x13::pictureWork() const
{
    // Local copies, so that the returned function does not hold on to the form.
    const int width = FCardWidth;
    const int height = FPictureSize;
    return [width, height](const QString& path, const QString& copyPath) {
        PreparedPicture result;
        result.original = printPictureSize(path);
        const CardPlacement placement = cardPlacement(result.original, width, height);
        // Scaled before it is turned, so placement.resize refers to the sides of the unturned
        // picture.
        QImage image = resizeBicubic(loadPrintPicture(path, placement.resize), placement.resize);
        if (placement.turnRight) {
            image = turnRight(image);
        }
        result.image = writePrintCopy(image, copyPath);
        return result;
    };
}

void TQRBildMFormCard9x13::OnNeedData(bool& moreData)
{
    const int n = lineCount();
    moreData = FIndex < n;
    int progress = 100;
    if (moreData) {
        ReportControl& image = m_report.DetailBand.control(QStringLiteral("QRImage1"));
        const PreparedPicture picture = takePicture(FIndex);
        image.picture = picture.image;
        // A picture that could not be prepared gets an empty rectangle, but its line still counts
        // and moreData stays true.
        if (picture.image.isNull()) {
            image.geometry = QRect();
        } else {
            // Only the position is needed here. It fits the prepared picture as long as the band's
            // width and height equal the FCardWidth and FPictureSize that pictureWork scaled it
            // for.
            const CardPlacement placement
                = cardPlacement(picture.original, m_report.bandWidth(), m_report.DetailBand.height);
            image.geometry = QRect(placement.topLeft, picture.image.size());
        }
        // Three lines report 0, 33 and 66; the closing call keeps the 100 set at the start.
        progress = FIndex * 100 / n;
    }
    m_report.setProgress(progress);
    WritePrintProgress(progress);
    ++FIndex;
}

} // namespace vx
