// The main window's part of the online update, the credits and the photo
// editor's window shown at closing.

#include "composer/CreditsForm.h"
#include "composer/MainForm.h"
#include "composer/OnlineUpdate.h"
#include "composer/WebLinks.h"
#include "composer/WerbungTamborix.h"

#include "common/Folders.h"
#include "common/IniFile.h"
#include "common/Language.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace vx {

namespace {

// Turns a left click on a widget into a call.
class ClickFilter : public QObject {
public:
    // The parent owns the filter and deletes it, so the caller needs no pointer to it.
    ClickFilter(QObject* parent, std::function<void()> onClick)
        : QObject(parent)
        , m_onClick(std::move(onClick))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is checked before the cast, which is valid only for mouse events. Acting on the
        // release and returning true keeps that event from the widget; other events, the press
        // among them, pass through.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_onClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

// "Fan werden": the social-network picture of step 1 (German only).
QPixmap fanPicture()
{
    QPixmap pixmap(150, 40);
    // A new QPixmap has undefined content. The transparent fill also leaves the corners outside
    // the rounded frame see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 40);
    back.setColorAt(0, QColor(78, 110, 178));
    back.setColorAt(1, QColor(49, 76, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(0, 0, 150, 40), 6, 6);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(8, 8, 24, 24), 4, 4);
    p.setPen(QColor(59, 89, 152));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    // The box is 26 high on a square of 24, which moves the letter's centre from 20 down to 21.
    p.drawText(QRectF(8, 8, 24, 26), Qt::AlignCenter, QStringLiteral("f"));
    p.setPen(Qt::white);
    font.setPixelSize(15);
    p.setFont(font);
    p.drawText(QRectF(38, 0, 110, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Fan werden"));
    return pixmap;
}

// Joined without a separator: "data/" gives "data/Update.ini", so the folder has to end with a
// slash.
QString updateIniPath(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("Update.ini");
}

} // namespace

// Has to run before showUpdateSettings, Credits1Click and CloseForUpdater's caller, which rely on
// the windows made here. The window is the parent of all three and deletes them.
void TMainForm::setupUpdateWindows()
{
    OnlineUpdate = new TOnlineUpdate(this);
    OnlineUpdate->setWindowModality(Qt::ApplicationModal);
    // These paths are copied now, so FProgramFolder must be set by this time. The link function
    // below reads it on each call instead.
    OnlineUpdate->ProgramFolder = FProgramFolder;
    OnlineUpdate->PublicKeyFile = FProgramFolder + QStringLiteral("update-key.pem");
    OnlineUpdate->DownloadFolder = Folders::instance().workDir() + QStringLiteral("update/");
    OnlineUpdate->CloseForUpdater
        = [this](const std::function<bool()>& startUpdater) { return CloseForUpdater(startUpdater); };
    FCredits = new TFCredits(this);
    WerbungTamborix = new TWerbungTamborix(this);
    WerbungTamborix->linkForLanguage
        = [this](const QString& language) { return ReadWebLinks(FProgramFolder, language).tamborixPage; };
    ShowAdvertisement
        = [this](const QString& noWerPath) { WerbungTamborix->ShowTip(noWerPath, CurrentLanguage()); };

    connect(nachUpdatesuchen1, &QAction::triggered, this, &TMainForm::nachUpdatesuchen1Click);
    // triggered comes from the user's choice but not from setChecked, so showUpdateSettings can
    // set the check mark without writing the setting back.
    connect(automatischeUpdatesuche1, &QAction::triggered, this, &TMainForm::automatischeUpdatesuche1Click);
    connect(Credits1, &QAction::triggered, this, &TMainForm::Credits1Click);
    ImgFanwerden->setPixmap(fanPicture());
    ImgFanwerden->setCursor(Qt::PointingHandCursor);
    ImgFanwerden->installEventFilter(new ClickFilter(ImgFanwerden, [this] { ImgFanwerdenClick(); }));
}

void TMainForm::showUpdateSettings()
{
    const QString ini = updateIniPath(FAppDataFolder);
    // A Server entry in Update.ini takes precedence; without one the default server is used.
    const QString server
        = TIniFile(ini).ReadString(QStringLiteral("Update"), QStringLiteral("Server"), DefaultUpdateServer());
    OnlineUpdate->FallbackPage = FProductPage;
    OnlineUpdate->Setup(FVersion, ini, server,
        FKestrovianMode ? QStringLiteral("kqv_update.inf") : QStringLiteral("wqo_update.inf"),
        LanguageNumber());
    // Asked after Setup, which tells OnlineUpdate which ini file to use.
    automatischeUpdatesuche1->setChecked(OnlineUpdate->AutoCheckEnabled());
}

void TMainForm::nachUpdatesuchen1Click()
{
    if (VideoExportRunning && VideoExportRunning() && ConfirmAbortVideo && !ConfirmAbortVideo()) {
        return;
    }
    // The only call here that starts a check from the menu; a refusal to abort a running video
    // export has returned before it.
    OnlineUpdate->CheckNow(true);
}

void TMainForm::automatischeUpdatesuche1Click()
{
    // The menu entry has toggled its check mark already.
    OnlineUpdate->SetAutoCheck(automatischeUpdatesuche1->isChecked());
}

void TMainForm::Credits1Click()
{
    // The links are read anew on each click, so they follow a change of language. They must be in
    // the form before FormShow and the modal run.
    const WebLinks links = ReadWebLinks(FProgramFolder, CurrentLanguage());
    FCredits->FFmpegPage = links.ffmpegPage;
    FCredits->SourcePage = links.ffmpegSource;
    FCredits->FormShow();
    ExecModal(FCredits);
}

void TMainForm::ImgFanwerdenClick()
{
    OpenAddress(ReadWebLinks(FProgramFolder, CurrentLanguage()).socialPage);
}

bool TMainForm::CloseForUpdater(const std::function<bool()>& startUpdater)
{
    // The order matters: the updater is started only once the close query has agreed. If either
    // says no, the result is false and the window stays open.
    if (!FormCloseQuery() || !startUpdater()) {
        return false;
    }
    // The updater waits for this program to end; the photo editor's window
    // would only hold it up.
    FormClose(false);
    return true;
}

} // namespace vx
