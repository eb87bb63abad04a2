/*
 * Prints a list of pictures on A4 or A5, one detail band per picture with its file name and text.
 * The constructors create the controls once and later steps find them again by name, so a name has
 * to be the same wherever it occurs. BeforePrint undoes what an earlier run left in the controls,
 * pictureWork hands out a function that prepares one picture, and OnNeedData fills the band for
 * line FIndex and steps on. The preparing function and OnNeedData both work out the placement, and
 * both must use the same settings.
 */
#include "printing/PrintLayouts.h"

#include "platform/PictureOrientation.h"

#include <QFileInfo>

namespace vx {

namespace {

const QMarginsF kListMargins(12.7, 12.7, 12.7, 12.7);

// The bands the two list layouts share: an optional title, the detail band
// with the picture between its file name and its text, and the footer with
// the page number and the product and date.
void buildListBands(Report& r)
{
    const int width = r.bandWidth();
    ReportControl& header = r.TitleBand.add(ReportControlKind::Label, QStringLiteral("HeaderQRLabel"), {});
    header.font = reportFont(QStringLiteral("Arial"), 12);
    header.wordWrap = true;
    header.alignment = Qt::AlignHCenter | Qt::AlignTop;

    // The size stays zero until placeListPicture takes it from the prepared picture.
    r.DetailBand.add(ReportControlKind::Image, QStringLiteral("QRImage1"), QRect(0, 18, 0, 0));
    r.DetailBand.add(ReportControlKind::Label, QStringLiteral("QRLabel3"), QRect(0, 0, width, 17));
    ReportControl& text
        = r.DetailBand.add(ReportControlKind::Label, QStringLiteral("QRLabel2"), QRect(0, 0, width, 30));
    text.wordWrap = true;

    r.PageFooterBand.height = 24;
    r.PageFooterBand.add(ReportControlKind::PageNumber, QStringLiteral("QRSysData2"), QRect(0, 4, 200, 17));
    ReportControl& footer = r.PageFooterBand.add(
        ReportControlKind::Label, QStringLiteral("QRLabel1"), QRect(width - 450, 4, 450, 17));
    footer.alignment = Qt::AlignRight | Qt::AlignTop;
}

// The title band when there is a title, else no title band at all.
void setTitle(Report& r, const QString& title, int height)
{
    ReportControl& header = r.TitleBand.control(QStringLiteral("HeaderQRLabel"));
    header.caption = title;
    // With no title the height is 0, and the label below shrinks with the band.
    r.TitleBand.height = title.isEmpty() ? 0 : height;
    header.geometry = QRect(0, 0, r.bandWidth(), r.TitleBand.height);
}

// The footer as designed; a run without footer whitens it again.
void resetFooter(Report& r, const QString& footer)
{
    ReportControl& number = r.PageFooterBand.control(QStringLiteral("QRSysData2"));
    number.color = Qt::black;
    // hideFooter can leave the number white and one pixel high, and the control outlives the run,
    // so colour and font are both set again.
    number.font = reportFont(QStringLiteral("Arial"), 10);
    r.PageFooterBand.control(QStringLiteral("QRLabel1")).caption = footer;
}

// Hides the footer's content but leaves its band 24 high, so the room for the pictures is the same
// with and without a footer. OnNeedData calls it for each picture; repeating it changes nothing.
// It relies on resetFooter to bring number and text back in the next run.
void hideFooter(Report& r, bool tinyNumber)
{
    ReportControl& number = r.PageFooterBand.control(QStringLiteral("QRSysData2"));
    number.color = Qt::white;
    if (tinyNumber) {
        number.font.setPixelSize(1);
    }
    r.PageFooterBand.control(QStringLiteral("QRLabel1")).caption.clear();
}

// The picture, its name and its text as the list layouts place them.
void placeListPicture(Report& r, const PreparedPicture& picture, const ListPlacement& placement)
{
    const int width = r.bandWidth();
    ReportControl& image = r.DetailBand.control(QStringLiteral("QRImage1"));
    ReportControl& name = r.DetailBand.control(QStringLiteral("QRLabel3"));
    ReportControl& text = r.DetailBand.control(QStringLiteral("QRLabel2"));
    image.picture = picture.image;
    // The prepared image's own size is used, since a turned picture no longer has the sides it was
    // scaled to. A null image gives an empty rectangle.
    image.geometry = QRect(QPoint(0, placement.imageTop), picture.image.size());
    // Left edge, width and alignment are set anew for each picture, because centreListPicture may
    // have changed them for the one before.
    name.geometry = QRect(0, placement.nameTop, width, 17);
    name.alignment = Qt::AlignLeft | Qt::AlignTop;
    text.geometry = QRect(0, placement.textTop, width, 30);
    text.alignment = Qt::AlignLeft | Qt::AlignTop;
    r.DetailBand.height = placement.bandHeight;
}

// Picture, name and text share the picture's column, the texts centred in it.
void centreListPicture(Report& r)
{
    ReportControl& image = r.DetailBand.control(QStringLiteral("QRImage1"));
    ReportControl& name = r.DetailBand.control(QStringLiteral("QRLabel3"));
    ReportControl& text = r.DetailBand.control(QStringLiteral("QRLabel2"));
    // In a band 700 wide, a picture 300 wide starts at (700 - 300) / 2 = 200. Only the width
    // counts, so a second call gives the same place.
    const int left = (r.bandWidth() - image.geometry.width()) / 2;
    image.geometry.moveLeft(left);
    for (ReportControl* label : { &name, &text }) {
        label->geometry.setLeft(left);
        // setLeft keeps the right edge and so alters the width: a label 700 wide moved to 200 is
        // left with 500. The picture's width therefore has to be set after it.
        label->geometry.setWidth(image.geometry.width());
        label->alignment = Qt::AlignHCenter | Qt::AlignTop;
    }
}

// A picture that could not be read keeps the room of a square one.
QSize sizeForPlacement(const PreparedPicture& picture)
{
    return picture.original.isEmpty() ? QSize(1, 1) : picture.original;
}

// Builds the function that turns a picture's path into a finished print picture. It captures the
// settings by value and holds no pointer to the form, so settings changed afterwards do not reach
// a function already handed out.
PrintLayout::PictureWorkFn listWork(
    int size, bool upright, bool album, bool texts, bool frame, bool background)
{
    return [=](const QString& path, const QString& copyPath) {
        PreparedPicture result;
        result.original = printPictureSize(path);
        const ListPlacement placement = listPlacement(result.original, size, upright, album, texts);
        // Scaling comes before turning, so placement.resize is given in the sides of the unturned
        // picture: one scaled to 400 x 300 and then turned fills 300 x 400.
        QImage image = resizeBicubic(loadPrintPicture(path, placement.resize), placement.resize);
        if (placement.turnRight) {
            image = turnRight(image);
        }
        // Drawn after the turn, so that the frame fits the picture as it is printed, and before
        // the copy is written, so that the copy has it too.
        if (frame) {
            drawAlbumFrame(image, background);
        }
        result.image = writePrintCopy(image, copyPath);
        return result;
    };
}

} // namespace

TQRListA4Form::TQRListA4Form()
    : PrintLayout(QPageSize(QPageSize::A4), kListMargins)
{
    m_report.PageHeaderBand.enabled = false;
    m_report.PageHeaderBand.height = 40;
    m_report.PageHeaderBand.add(ReportControlKind::Image, QStringLiteral("QRImageBackground"), {});
    buildListBands(m_report);
}

// Sets up footer, title and album background for a run. A background name that is missing or
// cannot be loaded is cleared here, and pictureWork passes on whether a name is left, so it gives
// the right answer for an album only after this has run.
void TQRListA4Form::BeforePrint()
{
    PrintLayout::BeforePrint();
    resetFooter(m_report, footerText());
    setTitle(m_report, FAlbumTitle, 240);
    ReportControl& background = m_report.PageHeaderBand.control(QStringLiteral("QRImageBackground"));
    // Emptied first, so that a run without album or without a usable background does not show the
    // one of an earlier run.
    background.picture = QImage();
    m_report.PageHeaderBand.enabled = FAlbum;
    if (!FAlbum) {
        return;
    }
    m_report.PageHeaderBand.height = 40;
    // Overhangs the band by 30 on the left, right and top: with a band 700 wide it runs from -30
    // to 730. It also reaches far below the header band, which is only 40 high.
    background.geometry = QRect(-30, -30, m_report.bandWidth() + 60, 1085);
    if (!FBackgroundImage.isEmpty() && QFileInfo::exists(FBackgroundImage)) {
        try {
            // Twice the field's pixels is plenty for paper, and every page carries it.
            const QImage full = loadPictureUpright(FBackgroundImage);
            const QSize most = background.geometry.size() * 2;
            // For a field of 760 x 1085 the limit is 1520 x 2170, so a picture of 3040 x 2170 is
            // halved to 1520 x 1085. Smaller pictures are taken as they are, not enlarged.
            background.picture = full.width() > most.width() || full.height() > most.height()
                ? resizeBicubic(full, full.size().scaled(most, Qt::KeepAspectRatio))
                : full;
        } catch (const std::exception&) {
            // A background that cannot be loaded does not stop the print; the run goes on as if
            // none had been chosen.
            FBackgroundImage.clear();
        }
    } else {
        FBackgroundImage.clear();
    }
}

PrintLayout::PictureWorkFn TQRListA4Form::pictureWork() const
{
    return listWork(
        FPictureSize, FDinFormat, FAlbum, FPrintTexts, FAlbum && FShadow, !FBackgroundImage.isEmpty());
}

// Fills the detail band for line FIndex, or sets moreData to false once the lines are used up.
// FIndex moves on in either case, so each call stands for one line.
void TQRListA4Form::OnNeedData(bool& moreData)
{
    const int n = lineCount();
    moreData = FIndex < n;
    if (moreData) {
        QString path;
        QString text;
        ResolvePrintPicture(FIndex, path, text);
        ReportControl& name = m_report.DetailBand.control(QStringLiteral("QRLabel3"));
        ReportControl& label = m_report.DetailBand.control(QStringLiteral("QRLabel2"));
        label.caption = FPrintTexts ? text : QString();
        name.caption = FPrintFileNames ? PrintDisplayName(path) : QString();
        if (!FPrintFooter) {
            hideFooter(m_report, true);
        }
        const PreparedPicture picture = takePicture(FIndex);
        // Worked out again from the original size with the settings pictureWork used; other values
        // here would place the picture by a size it was not scaled to.
        const ListPlacement placement
            = listPlacement(sizeForPlacement(picture), FPictureSize, FDinFormat, FAlbum, FPrintTexts);
        placeListPicture(m_report, picture, placement);
        if (FAlbum) {
            centreListPicture(m_report);
            ReportControl& image = m_report.DetailBand.control(QStringLiteral("QRImage1"));
            // Two pictures a page, each in the middle of its half.
            m_report.DetailBand.height = m_report.pageSize().height() / 2 - 80;
            const int top = (m_report.DetailBand.height - image.geometry.height()) / 2;
            image.geometry.moveTop(top);
            label.geometry.moveTop(top + image.geometry.height());
            name.geometry.moveTop(top - 20);
            name.alignment = Qt::AlignLeft | Qt::AlignTop;
        }
        // Moves things sideways only, so an album's vertical places stay; its name, set to the
        // left just above, is centred again.
        if (FCenterImages) {
            centreListPicture(m_report);
        }
    }
    // Four lines report 0, 25, 50 and 75, and the closing call 100. With no lines at all the
    // division is not reached.
    const int progress = moreData ? FIndex * 100 / n : 100;
    m_report.setProgress(progress);
    WritePrintProgress(progress);
    ++FIndex;
}

TQRListA5Form::TQRListA5Form()
    : PrintLayout(QPageSize(QPageSize::A5), kListMargins)
{
    m_report.PageHeaderBand.enabled = false;
    buildListBands(m_report);
}

void TQRListA5Form::BeforePrint()
{
    PrintLayout::BeforePrint();
    resetFooter(m_report, footerText());
    setTitle(m_report, FAlbumTitle, 40);
}

PrintLayout::PictureWorkFn TQRListA5Form::pictureWork() const
{
    // Upright and without album, frame or background, whatever the form's settings say; OnNeedData
    // passes the same two constants to listPlacement.
    return listWork(FPictureSize, true, false, FPrintTexts, false, false);
}

void TQRListA5Form::OnNeedData(bool& moreData)
{
    const int n = lineCount();
    moreData = FIndex < n;
    if (moreData) {
        QString path;
        QString text;
        ResolvePrintPicture(FIndex, path, text);
        m_report.DetailBand.control(QStringLiteral("QRLabel2")).caption = FPrintTexts ? text : QString();
        m_report.DetailBand.control(QStringLiteral("QRLabel3")).caption
            = FPrintFileNames ? PrintDisplayName(path) : QString();
        if (!FPrintFooter) {
            hideFooter(m_report, false);
        }
        const PreparedPicture picture = takePicture(FIndex);
        placeListPicture(m_report, picture,
            listPlacement(sizeForPlacement(picture), FPictureSize, true, false, FPrintTexts));
    }
    // Runs on the closing call too, where it puts the last picture in the place it already has.
    if (FCenterImages) {
        centreListPicture(m_report);
    }
    const int progress = moreData ? FIndex * 100 / n : 100;
    m_report.setProgress(progress);
    WritePrintProgress(progress);
    ++FIndex;
}

} // namespace vx
