/*
 * Carries an online update from the version check to the start of the updater. CheckNow gathers
 * the settings, runs the check on a worker thread and then reports a failure, says that nothing is
 * newer, or offers the new version; a yes leads on to the download, a last confirmation and the
 * updater. Setup has to come first, since it supplies the version, server and settings file that
 * the later steps read. The window keeps handling events during the work, so m_busy bars a second
 * run, while the atomic m_cancel and m_done carry the cancel request to the worker and the
 * progress back.
 */
#include "composer/OnlineUpdate.h"

#include "common/ErrorLog.h"
#include "common/FileError.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "platform/CompanionPrograms.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "platform/ShellServices.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace vx {

namespace {

// One name serves the ini reads, the ini write and the log message, so they cannot drift apart.
const QString kSection = QStringLiteral("Update");

// Maps the number given to Setup to a language constant. A number outside 1 to 5, such as 0,
// matches no case and returns current, so the language chosen earlier stays in force.
QString languageForNumber(int number, const QString& current)
{
    switch (number) {
    case 1:
        return kGerman;
    case 2:
        return kEnglish;
    case 3:
        return kSpain;
    case 4:
        return kItalian;
    case 5:
        return kFrance;
    default:
        return current;
    }
}

// Puts value in place of the text's first "%s". The value is inserted as it
// stands: nothing in it is read as a placeholder.
QString fill(const QString& text, const QString& value)
{
    // For "File corrupt: %s" the index is 14: the first 14 characters are kept, the value follows,
    // and the rest starts at 16, behind the two characters of the placeholder.
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    // A text without the placeholder still shows the value, at its end, so a translation that
    // lacks it does not hide the file name.
    if (at < 0) {
        return text + value;
    }
    return text.left(at) + value + text.mid(at + 2);
}

// Runs work on a thread of its own while the windows stay alive.
template <typename Result> Result inBackground(const std::function<Result()>& work)
{
    Result result {};
    QEventLoop loop;
    QThread* thread = QThread::create([&result, &work] { result = work(); });
    // The signal comes from the worker while the loop belongs to the calling thread, so quit
    // arrives as a queued event. If the thread ends just after the test below, that event waits
    // until exec runs and then ends it, so the loop cannot hang.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished()) {
        loop.exec();
    }
    // The thread holds references to result and work, so it must be over before this function
    // returns. Waiting also makes the written result visible here and allows the delete, which is
    // not permitted on a running QThread.
    thread->wait();
    delete thread;
    return result;
}

} // namespace

TOnlineUpdate::TOnlineUpdate(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OnlineUpdate"));
    // Needed before the first call of text(), which picks its literal by m_language.
    m_language = CurrentLanguage();
    auto* layout = new QVBoxLayout(this);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setMinimumWidth(380);
    StatusLabel->setWordWrap(true);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(StatusLabel);
    layout->addWidget(ProgressBar);
    layout->addWidget(CancelButton, 0, Qt::AlignRight);
    connect(CancelButton, &QPushButton::clicked, this, &TOnlineUpdate::askCancel);
    setWindowTitle(text(Text::Caption));
    CancelButton->setText(text(Text::Cancel));
    OpenPage = [](const QString& url) { return OpenUrlInBrowser(url); };
    // Without the updater beside the program there is nobody to install a setup.
    CanReplaceProgram = [this] {
        // ProgramFolder is still empty during construction, so it is read at each call instead.
        // The updater's name is appended directly, which means the folder has to end with a
        // separator.
        return ProgramFolderWritable(ProgramFolder)
            && QFileInfo(ProgramFolder + QStringLiteral("Updavern")).isExecutable();
    };
}

TOnlineUpdate::~TOnlineUpdate() = default;

// Collects the five translations of one message and lets pickByLanguage choose by m_language, so
// the same call gives another text once Setup has changed the language. The named initialisers
// must follow the member order of LanguageLiterals, so a new message keeps the order used here.
// The switch has no default, which lets a compiler warn about an enumerator without a text.
QString TOnlineUpdate::text(Text which) const
{
    LanguageLiterals l;
    switch (which) {
    case Text::Caption:
        l = { .german = QStringLiteral("Online Aktualisierung"),
            .english = QStringLiteral("Online Update"),
            .italian = QStringLiteral("Aggiornamento in linea"),
            .spanish = QStringLiteral("Actualización en línea"),
            .french = QStringLiteral("Mise à jour en ligne") };
        break;
    case Text::Checking:
        l = { .german = QStringLiteral("Suche nach Aktualisierungen..."),
            .english = QStringLiteral("Checking for updates..."),
            .italian = QStringLiteral("Controllo per gli aggiornamenti ..."),
            .spanish = QStringLiteral("Comprobación de actualizaciones ..."),
            .french = QStringLiteral("Vérifier les mises à jour ...") };
        break;
    case Text::Downloading:
        l = { .german = QStringLiteral("Lade Dateien herunter..."),
            .english = QStringLiteral("Downloading files..."),
            .italian = QStringLiteral("Scaricamento file..."),
            .spanish = QStringLiteral("Descarga de archivos ..."),
            .french = QStringLiteral("Téléchargement de fichiers ...") };
        break;
    // Ends in a blank because offer() puts the version number directly behind it.
    case Text::UpdateVersion:
        l = { .german = QStringLiteral("Aktuelle Version: "),
            .english = QStringLiteral("Update Version: "),
            .italian = QStringLiteral("Aggiorna versione: "),
            .spanish = QStringLiteral("Actualizar versión: "),
            .french = QStringLiteral("Version Mise à jour: ") };
        break;
    case Text::SetupReady:
        l = { .german = QStringLiteral("Installationsdatei wurde erfolgreich heruntergeladen. Drücken Sie OK "
                                       "um das Setup zu starten."),
            .english = QStringLiteral("Setup downloaded successfully. Press OK to start setup."),
            .italian = QStringLiteral(
                "L'aggiornamento scaricato con successo. Premere OK per riavviare l'applicazione."),
            .spanish = QStringLiteral(
                "La actualización descargado correctamente. Pulse Aceptar para reiniciar la aplicación."),
            .french = QStringLiteral(
                "La mise à jour téléchargé avec succès. Appuyez sur OK pour redémarrer l'application.") };
        break;
    case Text::Cancel:
        l = { .german = QStringLiteral("&Cancel"),
            .english = QStringLiteral("Cancel"),
            .italian = QStringLiteral("Annulla"),
            .spanish = QStringLiteral("Cancelar"),
            .french = QStringLiteral("Annuler") };
        break;
    case Text::Warning:
        l = { .german = QStringLiteral("Warnung"),
            .english = QStringLiteral("Warning"),
            .italian = QStringLiteral("Avviso"),
            .spanish = QStringLiteral("Alerta"),
            .french = QStringLiteral("Alerte") };
        break;
    case Text::Error:
        l = { .german = QStringLiteral("Fehler"),
            .english = QStringLiteral("Error"),
            .italian = QStringLiteral("Errore"),
            .spanish = QStringLiteral("Error"),
            .french = QStringLiteral("Erreur") };
        break;
    case Text::Information:
        l = { .german = QStringLiteral("Information"),
            .english = QStringLiteral("Information"),
            .italian = QStringLiteral("Informazione"),
            .spanish = QStringLiteral("Informacione"),
            .french = QStringLiteral("Information") };
        break;
    case Text::NewVersion:
        l = { .german = QStringLiteral("Eine neue Version ist verfügbar."),
            .english = QStringLiteral("A new version is availabe."),
            .italian = QStringLiteral("Una versione più recente di questo software è stato rilasciato."),
            .spanish = QStringLiteral("Una nueva versión de este software fue puesto en libertad."),
            .french = QStringLiteral("Une version plus récente de ce logiciel a été libéré.") };
        break;
    case Text::AskDownload:
        l = { .german = QStringLiteral("Möchten Sie diese Installationsdatei herunterladen und ausführen?"),
            .english = QStringLiteral("Do you want to download latest version?"),
            .italian = QStringLiteral("Vuoi aggiornare la versione con il più recente?"),
            .spanish = QStringLiteral("¿Desea actualizar su versión con la última una?"),
            .french = QStringLiteral("Est-ce que vous voulez mettre à jour votre version la plus récente?") };
        break;
    case Text::NoNewVersion:
        l = { .german = QStringLiteral("Es ist keine neuere Version verfügbar!"),
            .english = QStringLiteral("No newer version is available."),
            .italian = QStringLiteral("N. nuova versione di questo software è disponibile."),
            .spanish = QStringLiteral("No más reciente versión de este software está disponible."),
            .french = QStringLiteral("Pas de version plus récente de ce logiciel est disponible.") };
        break;
    // This text and FileCorrupt contain a %s and have to pass through fill(). The other texts
    // stand alone or get their detail appended.
    case Text::FileNotFound:
        l = { .german = QStringLiteral("Aktualisierung abgebrochen. Folgende Datei wurde nicht gefunden: %s"),
            .english = QStringLiteral("Update cancelled. File not found: %s"),
            .italian = QStringLiteral("Aggiornamento annullato. Impossibile trovare il file: %s"),
            .spanish = QStringLiteral("Actualización cancelada. Archivo no encontrado: %s"),
            .french = QStringLiteral("Mise à jour annulée. Fichier non trouvé: %s") };
        break;
    case Text::FileCorrupt:
        l = { .german = QStringLiteral("Aktualisierung abgebrochen. Datei korrupt: %s"),
            .english = QStringLiteral("Update cancelled. File corrupt: %s"),
            .italian = QStringLiteral("Aggiornamento annullato. File corrotto: %s"),
            .spanish = QStringLiteral("Actualización cancelada. Archivo corrupto: %s"),
            .french = QStringLiteral("Mise à jour annulée. Fichier corrompu: %s") };
        break;
    case Text::HostUnreachable:
        l = { .german = QStringLiteral(
                  "Zielserver ist nicht erreichbar. Bitte überprüfen Sie Ihre Internet Einstellungen."),
            .english = QStringLiteral("Host is unreachable. Please check your Internet connection."),
            .italian = QStringLiteral("Host non è raggiungibile. Controlla la tua connessione a Internet."),
            .spanish = QStringLiteral("Anfitrión es inalcanzable. Compruebe la conexión a Internet."),
            .french = QStringLiteral("Hôte est inaccessible. Vérifier votre connexion Internet.") };
        break;
    case Text::AskCancel:
        l = { .german = QStringLiteral(
                  "Die Aktualisierung ist noch nicht abgeschlossen. Möchten Sie wirklich abbrechen?"),
            .english = QStringLiteral("The update is not complete. Are you sure you want to cancel?"),
            .italian = QStringLiteral("L'aggiornamento non è completa. Sei sicuro di voler annullare?"),
            .spanish
            = QStringLiteral("La actualización no es completa. ¿Estás seguro de que desea cancelar?"),
            .french
            = QStringLiteral("La mise à jour n'est pas complète. Êtes-vous sûr de vouloir annuler?") };
        break;
    case Text::Error404:
        l = { .german = QStringLiteral("Fehler 404 - auf folgende Datei kann nicht zugegriffen werden:"),
            .english = QStringLiteral("Error 404: - File not found or inaccessible: "),
            .italian = QStringLiteral("Errore 404 - File non trovato:"),
            .spanish = QStringLiteral("Error 404 - Archivo no encontrado:"),
            .french = QStringLiteral("Erreur 404: - Fichier non trouvé:") };
        break;
    case Text::ConnectionLost:
        l = { .german
            = QStringLiteral("Verbindung zum Server wurde unterbrochen. Bitte stellen Sie diese wieder "
                             "her und versuchen Sie es erneut."),
            .english
            = QStringLiteral("Connection with remote server lost. Restore connection and try again."),
            .italian = QStringLiteral(
                "Connessione con un server remoto perso. Ripristinare la connessione e riprovare."),
            .spanish = QStringLiteral(
                "Conexión con el servidor remoto perdido. Restablecer la conexión y vuelve a intentarlo."),
            .french = QStringLiteral(
                "Connexion avec le serveur distant perdu. Rétablir la connexion et réessayez.") };
        break;
    case Text::NotConfigured:
        // Where the server is set is for the log: the user cannot change it.
        l = { .german = QStringLiteral("Für diese Installation ist kein Aktualisierungsserver eingerichtet, "
                                       "daher kann das Programm nicht nach Aktualisierungen suchen. Den "
                                       "Server legt der Hersteller des Programms oder Ihr Administrator "
                                       "fest; bitte wenden Sie sich an ihn."),
            .english = QStringLiteral("No update server is set up for this installation, so the program "
                                      "cannot check for updates. The server is set by the program's maker "
                                      "or by your administrator; please ask them."),
            .italian = QStringLiteral("Per questa installazione non è impostato alcun server di "
                                      "aggiornamento, quindi il programma non può cercare aggiornamenti. Il "
                                      "server viene impostato dal produttore del programma o "
                                      "dall'amministratore; rivolgetevi a loro."),
            .spanish = QStringLiteral("No hay ningún servidor de actualizaciones configurado para esta "
                                      "instalación, por lo que el programa no puede buscar actualizaciones. "
                                      "El servidor lo configura el fabricante del programa o su "
                                      "administrador; consulte con ellos."),
            .french = QStringLiteral("Aucun serveur de mise à jour n'est configuré pour cette installation ; "
                                     "le programme ne peut donc pas rechercher de mises à jour. Le serveur "
                                     "est défini par l'éditeur du programme ou par votre administrateur ; "
                                     "adressez-vous à eux.") };
        break;
    }
    return pickByLanguage(m_language, l);
}

// Stores the values for later and starts no check. The ini file is not opened here; settings() and
// the two automatic check methods open it when they need it.
void TOnlineUpdate::Setup(const QString& version, const QString& iniPath, const QString& serverPath,
    const QString& infoFileName, int languageNumber)
{
    HourglassGuard hourglass;
    m_version = NormalizeVersion(version);
    m_iniPath = iniPath;
    m_server = serverPath;
    m_infoFileName = infoFileName;
    m_language = languageForNumber(languageNumber, m_language);
    // The constructor set the caption and the button in the language known at that time, so both
    // are set again after the language may have changed.
    setWindowTitle(text(Text::Caption));
    CancelButton->setText(text(Text::Cancel));
}

// Builds a fresh copy of what the engine needs. The worker gets this copy rather than the members,
// so a later change to the strings of the window cannot collide with a running check or download.
UpdateSettings TOnlineUpdate::settings() const
{
    UpdateSettings s;
    s.version = m_version;
    s.serverAddress = m_server;
    s.infoFileName = m_infoFileName;
    // Read from the file on each call, so an edited entry counts from the next check or download
    // on. A missing key gives an empty string.
    s.caFile = TIniFile(m_iniPath).ReadString(kSection, QStringLiteral("CAFile"), QString());
    s.publicKeyFile = PublicKeyFile;
    s.downloadFolder = DownloadFolder;
    return s;
}

// More than a query: each call that finds the setting on also queues a silent check. If a second
// one comes due while the first is still running, CheckNow turns it away.
bool TOnlineUpdate::AutoCheckEnabled()
{
    // A missing key counts as off, so nothing contacts the server until the setting has been
    // written.
    const bool active = TIniFile(m_iniPath).ReadBool(kSection, QStringLiteral("Active"), false);
    if (active) {
        // The zero timer fires once control is back in the event loop, so the caller finishes
        // first. With this as its context the call is dropped if the window is destroyed before
        // then.
        QTimer::singleShot(0, this, [this] { CheckNow(false); });
    }
    return active;
}

// Changes only the stored setting; it neither starts a check nor stops a running one. A FileError
// from writing ends here in a message, so callers need not catch it.
void TOnlineUpdate::SetAutoCheck(bool value)
{
    try {
        TIniFile(m_iniPath).WriteBool(kSection, QStringLiteral("Active"), value);
    } catch (const FileError& error) {
        Prompter::current().messageBox(
            error.path() + QStringLiteral("\n") + error.reason(), text(Text::Caption), Ok, PromptIcon::Error);
    }
}

void TOnlineUpdate::showBusy(const QString& status)
{
    StatusLabel->setText(status);
    // An empty range makes the bar a moving busy indicator, which suits the check because its
    // length is unknown. The download sets a real range afterwards.
    ProgressBar->setRange(0, 0);
    CancelButton->setEnabled(true);
    if (!isVisible()) {
        show();
    }
    raise();
}

// Runs one check from start to end and returns only when its messages, and a download if one
// follows, are done. Events are still handled meanwhile, so other code of the program can run
// before this call returns.
void TOnlineUpdate::CheckNow(bool interactive)
{
    // A second call can arrive through the nested event loop while the first is still working. It
    // is dropped, not queued.
    if (m_busy) {
        return;
    }
    m_busy = true;
    // Clears a cancel left over from an earlier run, which would otherwise stop this check at
    // once.
    m_cancel = false;
    if (interactive) {
        showBusy(text(Text::Checking));
    }
    const UpdateSettings s = settings();
    // The settings are captured by value, and the only member the worker touches is the atomic
    // m_cancel. The window must outlive the check, because the engine keeps a pointer to that flag
    // until it returns.
    const UpdateCheckResult result
        = inBackground<UpdateCheckResult>([this, s] { return CheckForUpdate(s, &m_cancel); });
    // The progress window goes away before any message appears. After a silent check it was not
    // shown by this run, and hiding a hidden window does nothing.
    hide();
    if (result.failure != UpdateFailure::None) {
        report(result.failure, result.detail, interactive);
    } else if (!result.newer) {
        if (interactive) {
            Prompter::current().messageBox(
                text(Text::NoNewVersion), text(Text::Caption), Ok, PromptIcon::Information);
        }
    } else {
        // A newer version is offered after a silent check too; interactive makes a difference only
        // to the other outcomes.
        offer(result.info);
    }
    // Cleared last, because offer() returns only after the questions and the download. Clearing it
    // sooner would let a second check reset m_cancel and reuse the window during a download.
    m_busy = false;
}

// Turns a failure into at most one message. With interactive false, a missing server setting, an
// unreachable host and a lost connection stay silent, while the remaining real failures are shown
// even at start.
void TOnlineUpdate::report(UpdateFailure failure, const QString& detail, bool interactive)
{
    Prompter& prompter = Prompter::current();
    const QString caption = text(Text::Caption);
    switch (failure) {
    case UpdateFailure::None:
    case UpdateFailure::Cancelled:
        return;
    case UpdateFailure::NotConfigured:
        // Written to the log before interactive is looked at, so a silent check leaves a trace as
        // well.
        logUnsetServer(detail);
        [[fallthrough]];
    case UpdateFailure::HostUnreachable:
        // At start an unreachable (or not yet chosen) server is no news.
        if (interactive) {
            QString message
                = text(failure == UpdateFailure::NotConfigured ? Text::NotConfigured : Text::HostUnreachable);
            // Only the unreachable host shows its detail. For a missing server setting the detail
            // is the configured address, which has already gone to the log.
            if (failure == UpdateFailure::HostUnreachable && !detail.isEmpty()) {
                message += QStringLiteral("\n\n") + detail;
            }
            prompter.messageBox(message, caption, Ok, PromptIcon::Warning);
        }
        return;
    case UpdateFailure::NotFound:
        prompter.messageBox(text(Text::Error404) + QLatin1Char(' ') + detail, caption, Ok, PromptIcon::Error);
        return;
    case UpdateFailure::ConnectionLost:
        // A connection that breaks before the server has said anything at
        // start is the same as no connection.
        if (interactive) {
            prompter.messageBox(text(Text::ConnectionLost), caption, Ok, PromptIcon::Error);
        }
        return;
    // Unusable update information and a damaged setup share one message; the detail put into it
    // tells them apart.
    case UpdateFailure::BadInfo:
    case UpdateFailure::Corrupt:
        prompter.messageBox(fill(text(Text::FileCorrupt), detail), caption, Ok, PromptIcon::Error);
        return;
    case UpdateFailure::KeyMissing:
        prompter.messageBox(fill(text(Text::FileNotFound), detail), caption, Ok, PromptIcon::Error);
        return;
    case UpdateFailure::WriteFailed:
        prompter.messageBox(
            text(Text::Error) + QStringLiteral(": ") + detail, caption, Ok, PromptIcon::Error);
        return;
    }
}

void TOnlineUpdate::logUnsetServer(const QString& server) const
{
    ErrorLog& log = ProgramErrorLog();
    // The three values are passed in a single arg() call, which replaces all markers in one pass.
    // A path or address that itself contains something like %2 is therefore logged unchanged.
    log.add(log.category(),
        QStringLiteral("Online update: no usable update server (%1, section %2, key Server: \"%3\"; an "
                       "https folder address other than an example host is needed)")
            .arg(QDir::toNativeSeparators(m_iniPath), kSection, server));
}

// Asks first and then chooses the way: a download when the program can be replaced, otherwise a
// web page. Any answer but Yes ends the offer with nothing fetched.
void TOnlineUpdate::offer(const UpdateInfo& info)
{
    const QString question = text(Text::NewVersion) + QStringLiteral("\n") + text(Text::UpdateVersion)
        + info.version + QStringLiteral("\n\n") + text(Text::AskDownload);
    if (Prompter::current().messageBox(question, text(Text::Caption), Yes | No, PromptIcon::Question)
        != Yes) {
        return;
    }
    // Tested before the download, so no setup is fetched that could not be installed.
    // CanReplaceProgram is called without a test for emptiness, so a replacement for it must be
    // callable.
    if (!CanReplaceProgram()) {
        // A packaged install is updated by its package manager or from the
        // download page; this program does not replace its own files.
        const QString page = info.page.isEmpty() ? FallbackPage : info.page;
        if (!page.isEmpty() && OpenPage) {
            OpenPage(page);
        }
        return;
    }
    downloadAndHandOver(info);
}

// Fetches the setup with a progress display, asks once more and then passes the file on. It runs
// inside CheckNow, so m_busy is already set and closing the window counts as a cancel request.
void TOnlineUpdate::downloadAndHandOver(const UpdateInfo& info)
{
    // A cancel confirmed too late to stop the check would still be set here and would end the
    // download as it begins.
    m_cancel = false;
    m_done = 0;
    m_total = info.size;
    showBusy(text(Text::Downloading));
    // Has to follow showBusy, which sets the empty range of the busy indicator. The scale is
    // thousandths, whatever the size of the setup.
    ProgressBar->setRange(0, 1000);
    ProgressBar->setValue(0);
    // A local timer is enough: its ticks are delivered by the event loop inside inBackground,
    // which ends before this function does.
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [this] {
        // Read once, so the test for zero and the division use the same number.
        const qint64 total = m_total;
        // Multiplying first keeps the fraction in whole numbers: 5,000,000 of 20,000,000 bytes
        // gives 250, a quarter of the bar. Dividing first would give 0 until the end. An unknown
        // size of 0 leaves the bar empty.
        ProgressBar->setValue(total > 0 ? int(m_done * 1000 / total) : 0);
    });
    ticker.start(100);
    const UpdateSettings s = settings();
    // The worker only stores the byte count, and the timer draws it, because widgets may be
    // touched only from the user interface thread. The total passed to the callback is ignored in
    // favour of info.size.
    const UpdateDownloadResult result = inBackground<UpdateDownloadResult>([this, s, info] {
        return DownloadUpdate(
            s, info, [this](qint64 done, qint64) { m_done = done; }, &m_cancel);
    });
    // Stopped before the messages below, whose own event handling would otherwise keep the ticks
    // coming.
    ticker.stop();
    hide();
    if (result.failure != UpdateFailure::None) {
        // Reported as interactive even when the check began silently, since the user has agreed to
        // the download by now.
        report(result.failure, result.detail, true);
        return;
    }
    if (Prompter::current().messageBox(
            text(Text::SetupReady), text(Text::Caption), Ok | Cancel, PromptIcon::Information)
        != Ok) {
        return;
    }
    // The path comes from the download result and is not put together again, so the updater is
    // given the very file the engine reported.
    const QString verified = result.file;
    // Holds its own copy of the path, but reaches ProgramFolder through this, so the window must
    // still exist when the function is called.
    const auto startUpdater = [this, verified] { return StartUpdater(ProgramFolder, verified); };
    // With a handler set, the main window decides when the updater starts during its closing.
    // Without one the updater starts at once and the program stays open.
    if (CloseForUpdater) {
        CloseForUpdater(startUpdater);
    } else {
        startUpdater();
    }
}

// Only raises the flag; the work goes on while the question is open and after a No. The window
// disappears when the worker has returned, not at the click.
void TOnlineUpdate::askCancel()
{
    if (Prompter::current().messageBox(
            text(Text::AskCancel), text(Text::Caption), Yes | No, PromptIcon::Question)
        == Yes) {
        m_cancel = true;
    }
}

void TOnlineUpdate::closeEvent(QCloseEvent* event)
{
    // Closing the window while it works is the cancel button.
    if (m_busy) {
        askCancel();
        // Ignored whatever the answer was: the window has to stay until the worker is finished,
        // and CheckNow or downloadAndHandOver then hides it.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vx
