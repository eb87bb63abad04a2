#pragma once

#include "platform/MailMessage.h"
#include "printing/PrintModulFiles.h"

#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vx {

class PrintLayout;

// One picture of the print module's list.
struct PrintItem {
    QString thumbnail; // full path of its thumbnail
    QString name; // the name the user knows, without folder
    QString text; // its caption, or the text typed for it earlier
    bool marked = true; // takes part in the print or the mail
};

// The picture formats of a list print and of photo cards.
enum class ListFormat { Format9x13, Format10x15, Format13x18, DinA4, DinA5, Free };
enum class CardFormat { Card9x13, Card10x15, Card13x18 };

// The size a mailed picture is scaled to: its long side becomes longSide,
// the short side keeps the ratio (rounded half to even). Smaller pictures
// are enlarged as well.
QSize mailPictureSize(QSize picture, int longSide);

// The print module without its window: its settings files, the pictures
// handed over with their marks, order and typed texts, the layout a print
// runs with, and the preparation of a mail. The window shows this state,
// sets it from its controls and forwards the user's commands here.
//
// The settings live in the data folder given at creation (printmodul.ini,
// photoalbum.ini, photoalbum-texts.ini); the mailed pictures are shrunk in
// the "sendmails" folder of this run's private temporary folder, which goes
// with the run.
class PrintSession {
public:
    static constexpr int kOriginalSize = 999999; // FMailPictureSize: the pictures as they are
    static constexpr int kMostTextLength = 90; // of a picture's text
    static constexpr int kMostLineLength = 70; // of the recipient and of the album title
    static constexpr int kSmallestFontSize = 6;
    static constexpr int kLargestTitleFontSize = 72;
    static constexpr int kLargestTextFontSize = 24;

    // dataFolder: where the settings files live (made when written).
    explicit PrintSession(const QString& dataFolder);

    // The folder the mailed pictures are shrunk in, with a trailing "/".
    QString sendMailFolder() const;

    // What the caller hands over when the module opens: the folder that
    // holds the listed pictures (with a trailing "/"), the product name of
    // the page footers and the language number (1 German to 5 French).
    void open(const QString& printWorkFolder, const QString& productName, int languageIndex);

    // Settings. readPrintSettings takes printmodul.ini when there is one
    // (false: none, everything stays); readAlbumSettings takes
    // photoalbum.ini with its defaults, an album font colour that is no
    // colour as black, the font sizes within what the dialog offers and a
    // background picture that no longer exists as none. Texts are cut to
    // what the dialog's fields hold. writeSettings writes both files and
    // throws FileError when one cannot be written.
    bool readPrintSettings();
    void readAlbumSettings();
    void writeSettings() const;

    // Format choices of a print and of the mail.
    void chooseListFormat(ListFormat format, const QString& freeWidth = QString());
    void chooseCardFormat(CardFormat format);
    // The width in centimetres typed for the free format ("," or "." as the
    // decimal point, at most 19); anything but a width above zero sets
    // FFreeSizeInvalid and keeps the size.
    void setFreeWidth(const QString& typedWidth);
    // None keeps the size the mail had.
    void chooseMailPictures(MailPictures choice);

    // The pictures: one line "thumbnail|name|caption" each, the caption
    // optional. A text stored for a picture's full path in
    // photoalbum-texts.ini replaces its caption; every picture starts marked.
    void setPictures(const QStringList& lines);
    void clearPictures() { m_pictures.clear(); }
    const std::vector<PrintItem>& pictures() const { return m_pictures; }
    void setMarked(int row, bool marked);
    // Takes the picture at from out of the list and puts it in at to. Both
    // are rows of the list; one that is not throws std::out_of_range and
    // leaves the list as it was.
    void movePicture(int from, int to);
    // Sets a picture's text (at most kMostTextLength characters, which are
    // returned) and stores it in photoalbum-texts.ini under the picture's
    // full path. Throws FileError when it cannot be stored; the picture keeps
    // the text all the same.
    QString setText(int row, const QString& text);
    // The job lines "name|text" of the marked pictures, in list order.
    QStringList jobList() const;

    // The layout of FPrintMode, set up with the job lines and the options.
    std::unique_ptr<PrintLayout> makeLayout(const QStringList& jobs) const;

    // Removes the mailed pictures of an earlier opening of this run.
    void clearSendMailFolder() const;
    // Makes the attachments of the jobs in sendMailFolder(): JPEG data named
    // ".jpg" after the user's names made safe for the hand-over, scaled to
    // FMailPictureSize (a JPEG at its original size is copied as it is);
    // then the mail's text and recipient. After picture i of n, progress
    // gets round(i / n * 100). False with error ("path: reason")
    // when a picture cannot be prepared; no attachment is kept then.
    bool prepareMail(
        const QStringList& jobs, const std::function<void(int percent)>& progress, QString* error = nullptr);
    // The prepared mail: recipient, subject, attachments and text.
    MailMessage mail() const;

    // printmodul.ini and photoalbum.ini as the dialog holds them.
    PrintModulFile settings;
    PhotoAlbumFile album;

    // The print as chosen.
    int FPrintMode = 0; // 0 A4 list, 1 A5 list, 2 thumbnails, 3 album, 4 e-mail, 5 photo cards
    int FPictureSize = 495;
    int FCardWidth = 340;
    bool FDinFormat = false;
    // The free size typed is no number above zero.
    bool FFreeSizeInvalid = false;

    // The mail.
    int FMailPictureSize = 400; // kOriginalSize: unchanged
    // The date in the mail's subject and text and in the page footers; today
    // when not set.
    QDate FToday;
    QStringList ToMailListBox;
    QStringList AttachmentListBox;
    QStringList MailTextMemo;

private:
    // A numbered text of the module in the session's language.
    QString text(int id) const;
    // The date of the mail's subject and text, as the locale writes it short.
    QString dateText() const;

    QString m_dataFolder; // with a trailing "/"
    QString m_printWorkFolder;
    QString m_productName;
    int m_languageIndex = 1;
    std::vector<PrintItem> m_pictures;
};

} // namespace vx
