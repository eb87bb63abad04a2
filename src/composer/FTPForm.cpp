/*
 * Shows the gallery's FTP upload window and runs one upload at a time for it. Execute() keeps its
 * arguments, and FormShow() loads the settings file into Settings, from which the fields are
 * filled; edits flow back into Settings as they are typed. UploadBtnClick() checks the input,
 * builds m_commands and starts an FtpUpload, whose callbacks are queued to the window's thread and
 * end in addStatus(), itemDone() and finished(). The flag m_filling marks changes made by code, so
 * that they are not taken for the user's input. Rows of ListBox2 and entries of m_commands share
 * one index.
 */
#include "composer/FTPForm.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "composer/GradientPage.h"
#include "gallery/FtpPasswords.h"
#include "platform/Prompter.h"
#include "platform/WindowOwner.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace vx {

namespace {

// The background gradient of the gallery dialog.
constexpr ColorRef kGradientStart = 16246494;
constexpr ColorRef kGradientEnd = 15051662;

// Builds the table on the first call and keeps it for the whole run, so references into it stay
// valid. Each value of TFTPForm::Text needs an entry here, because TextFor() reads with at(),
// which throws for a missing key. Markers such as %1 must appear in all five languages, as the
// callers fill them without knowing the language.
const std::map<TFTPForm::Text, LanguageLiterals>& texts()
{
    using T = TFTPForm::Text;
    static const std::map<T, LanguageLiterals> table = {
        { T::SecurityTls,
            { .german = QStringLiteral("FTPS: verschlüsselt (TLS, empfohlen)"),
                .english = QStringLiteral("FTPS: encrypted (TLS, recommended)"),
                .italian = QStringLiteral("FTPS: cifrato (TLS, consigliato)"),
                .spanish = QStringLiteral("FTPS: cifrado (TLS, recomendado)"),
                .french = QStringLiteral("FTPS : chiffré (TLS, recommandé)") } },
        { T::SecurityPlain,
            { .german = QStringLiteral("FTP: unverschlüsselt"),
                .english = QStringLiteral("FTP: unencrypted"),
                .italian = QStringLiteral("FTP: non cifrato"),
                .spanish = QStringLiteral("FTP: sin cifrar"),
                .french = QStringLiteral("FTP : non chiffré") } },
        { T::PlainWarning,
            { .german = QStringLiteral("Bei FTP ohne Verschlüsselung gehen Benutzername, Passwort und alle "
                                       "Dateien lesbar durch das Netz. Wählen Sie FTPS, wenn Ihr Server es "
                                       "anbietet."),
                .english = QStringLiteral("With FTP without encryption the user name, the password and every "
                                          "file cross the network readable by anyone on the way. Choose FTPS "
                                          "if your server offers it."),
                .italian
                = QStringLiteral("Con FTP senza cifratura il nome utente, la password e tutti i file "
                                 "attraversano la rete in chiaro. Scegliete FTPS se il vostro server "
                                 "lo offre."),
                .spanish
                = QStringLiteral("Con FTP sin cifrar, el nombre de usuario, la contraseña y todos los "
                                 "archivos viajan por la red de forma legible. Elija FTPS si su "
                                 "servidor lo ofrece."),
                .french
                = QStringLiteral("Avec FTP sans chiffrement, le nom d'utilisateur, le mot de passe et "
                                 "tous les fichiers traversent le réseau en clair. Choisissez FTPS si "
                                 "votre serveur le propose.") } },
        { T::PasswordMissing,
            { .german = QStringLiteral("Bitte geben Sie das Passwort für den Server ein."),
                .english = QStringLiteral("Please enter the password for the server."),
                .italian = QStringLiteral("Inserite la password per il server."),
                .spanish = QStringLiteral("Introduzca la contraseña del servidor."),
                .french = QStringLiteral("Veuillez saisir le mot de passe du serveur.") } },
        { T::PortInvalid,
            { .german = QStringLiteral("\"%1\" ist keine gültige Portnummer (1 bis 65535)."),
                .english = QStringLiteral("\"%1\" is not a valid port number (1 to 65535)."),
                .italian = QStringLiteral("\"%1\" non è un numero di porta valido (da 1 a 65535)."),
                .spanish = QStringLiteral("\"%1\" no es un número de puerto válido (de 1 a 65535)."),
                .french = QStringLiteral("« %1 » n'est pas un numéro de port valable (1 à 65535).") } },
        { T::NothingToUpload,
            { .german = QStringLiteral("Es gibt nichts hochzuladen. Bitte erstellen Sie zuerst die Galerie."),
                .english = QStringLiteral("There is nothing to upload. Please create the gallery first."),
                .italian = QStringLiteral("Non c'è nulla da caricare. Create prima la galleria."),
                .spanish = QStringLiteral("No hay nada que subir. Cree primero la galería."),
                .french = QStringLiteral("Il n'y a rien à envoyer. Veuillez d'abord créer la galerie.") } },
        { T::Cancel,
            { .german = QStringLiteral("Abbrechen"),
                .english = QStringLiteral("Cancel"),
                .italian = QStringLiteral("Annulla"),
                .spanish = QStringLiteral("Cancelar"),
                .french = QStringLiteral("Annuler") } },
        { T::Waiting,
            { .german = QStringLiteral("wartet"),
                .english = QStringLiteral("waiting"),
                .italian = QStringLiteral("in attesa"),
                .spanish = QStringLiteral("en espera"),
                .french = QStringLiteral("en attente") } },
        { T::Sent,
            { .german = QStringLiteral("OK"),
                .english = QStringLiteral("OK"),
                .italian = QStringLiteral("OK"),
                .spanish = QStringLiteral("OK"),
                .french = QStringLiteral("OK") } },
        { T::Failed,
            { .german = QStringLiteral("Fehler: %1"),
                .english = QStringLiteral("failed: %1"),
                .italian = QStringLiteral("errore: %1"),
                .spanish = QStringLiteral("error: %1"),
                .french = QStringLiteral("échec : %1") } },
        { T::NotSent,
            { .german = QStringLiteral("nicht gesendet: %1"),
                .english = QStringLiteral("not sent: %1"),
                .italian = QStringLiteral("non inviato: %1"),
                .spanish = QStringLiteral("no enviado: %1"),
                .french = QStringLiteral("non envoyé : %1") } },
        { T::PassiveWithTls,
            { .german = QStringLiteral("FTPS verwendet immer den passiven Modus."),
                .english = QStringLiteral("FTPS always uses the passive mode."),
                .italian = QStringLiteral("FTPS usa sempre la modalità passiva."),
                .spanish = QStringLiteral("FTPS usa siempre el modo pasivo."),
                .french = QStringLiteral("FTPS utilise toujours le mode passif.") } },
        { T::Completed,
            { .german = QStringLiteral("Alle Dateien wurden hochgeladen."),
                .english = QStringLiteral("Every file was uploaded."),
                .italian = QStringLiteral("Tutti i file sono stati caricati."),
                .spanish = QStringLiteral("Se han subido todos los archivos."),
                .french = QStringLiteral("Tous les fichiers ont été envoyés.") } },
        { T::PartlyFailed,
            { .german = QStringLiteral("Einige Dateien konnten nicht hochgeladen werden."),
                .english = QStringLiteral("Some files could not be uploaded."),
                .italian = QStringLiteral("Alcuni file non sono stati caricati."),
                .spanish = QStringLiteral("Algunos archivos no se han podido subir."),
                .french = QStringLiteral("Certains fichiers n'ont pas pu être envoyés.") } },
        { T::ConnectFailed,
            { .german = QStringLiteral("Keine Verbindung zum Server (%1). Es wurde nichts hochgeladen."),
                .english = QStringLiteral("No connection to the server (%1). Nothing was uploaded."),
                .italian = QStringLiteral("Nessuna connessione al server (%1). Non è stato caricato nulla."),
                .spanish = QStringLiteral("No hay conexión con el servidor (%1). No se ha subido nada."),
                .french = QStringLiteral("Pas de connexion au serveur (%1). Rien n'a été envoyé.") } },
        { T::TurnedAway,
            { .german = QStringLiteral("Der Server hat die Verbindung abgewiesen (%1). Es wurde nichts "
                                       "hochgeladen."),
                .english
                = QStringLiteral("The server turned the connection away (%1). Nothing was uploaded."),
                .italian = QStringLiteral("Il server ha respinto la connessione (%1). Non è stato caricato "
                                          "nulla."),
                .spanish = QStringLiteral("El servidor ha rechazado la conexión (%1). No se ha subido nada."),
                .french = QStringLiteral("Le serveur a repoussé la connexion (%1). Rien n'a été envoyé.") } },
        { T::LoginFailed,
            { .german = QStringLiteral("Der Server hat die Anmeldung abgelehnt (%1). Es wurde nichts "
                                       "hochgeladen."),
                .english = QStringLiteral("The server refused the login (%1). Nothing was uploaded."),
                .italian
                = QStringLiteral("Il server ha rifiutato l'accesso (%1). Non è stato caricato nulla."),
                .spanish = QStringLiteral("El servidor ha rechazado el inicio de sesión (%1). No se ha "
                                          "subido nada."),
                .french = QStringLiteral("Le serveur a refusé l'identification (%1). Rien n'a été "
                                         "envoyé.") } },
        { T::ConnectionLost,
            { .german = QStringLiteral("Die Verbindung ist abgebrochen (%1)."),
                .english = QStringLiteral("The connection broke off (%1)."),
                .italian = QStringLiteral("La connessione si è interrotta (%1)."),
                .spanish = QStringLiteral("La conexión se ha interrumpido (%1)."),
                .french = QStringLiteral("La connexion a été interrompue (%1).") } },
        { T::Cancelled,
            { .german = QStringLiteral("Das Hochladen wurde abgebrochen."),
                .english = QStringLiteral("The upload was cancelled."),
                .italian = QStringLiteral("Il caricamento è stato annullato."),
                .spanish = QStringLiteral("La subida se ha cancelado."),
                .french = QStringLiteral("L'envoi a été annulé.") } },
        { T::Counts,
            { .german = QStringLiteral("Hochgeladen: %1, fehlgeschlagen: %2, nicht gesendet: %3."),
                .english = QStringLiteral("Uploaded: %1, failed: %2, not sent: %3."),
                .italian = QStringLiteral("Caricati: %1, non riusciti: %2, non inviati: %3."),
                .spanish = QStringLiteral("Subidos: %1, fallidos: %2, no enviados: %3."),
                .french = QStringLiteral("Envoyés : %1, échoués : %2, non envoyés : %3.") } },
    };
    return table;
}

// Asks for the current language on each call, so messages and result rows follow a language
// change, while texts put into widgets by the constructor stay as they were.
QString say(TFTPForm::Text text)
{
    return TFTPForm::TextFor(text, CurrentLanguage());
}

// The object name lets findChild() and style sheets reach the widget; the parent owns it and
// deletes it.
QLabel* namedLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

QLineEdit* namedEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

// Falls back to English when the pick for the language is an empty string, so a gap in one
// translation still gives a readable text. The reference is good because the table is never
// destroyed or changed while the program runs.
QString TFTPForm::TextFor(Text text, const QString& language)
{
    const LanguageLiterals& literals = texts().at(text);
    const QString picked = pickByLanguage(language, literals);
    return picked.isEmpty() ? literals.english : picked;
}

// Turns the end of an upload into one text. Ends that can leave some files sent and others not get
// a first sentence plus the counts; ends before the first file return early with the server's
// error only.
QString TFTPForm::SummaryText(const FtpSummary& summary, const QString& language)
{
    QString head;
    switch (summary.end) {
    case FtpEnd::Running:
        // A running upload has no result yet, so the label would stay empty.
        return {};
    case FtpEnd::Completed:
        head = TextFor(Text::Completed, language);
        break;
    case FtpEnd::PartlyFailed:
        head = TextFor(Text::PartlyFailed, language);
        break;
    case FtpEnd::ConnectFailed:
        // No counts here or in the next two early returns: the sentence itself already says that
        // nothing was uploaded.
        return TextFor(Text::ConnectFailed, language).arg(summary.error);
    case FtpEnd::TurnedAway:
        return TextFor(Text::TurnedAway, language).arg(summary.error);
    case FtpEnd::LoginFailed:
        return TextFor(Text::LoginFailed, language).arg(summary.error);
    case FtpEnd::ConnectionLost:
        head = TextFor(Text::ConnectionLost, language).arg(summary.error);
        break;
    case FtpEnd::Cancelled:
        head = TextFor(Text::Cancelled, language);
        break;
    }
    // The counts are filled in before the two parts are joined, so a %1 inside a quoted server
    // error in the head is left alone. With sent 12, failed 1 and notSent 3 the English text ends
    // in "Uploaded: 12, failed: 1, not sent: 3."
    return head + QLatin1Char(' ')
        + TextFor(Text::Counts, language).arg(summary.sent).arg(summary.failed).arg(summary.notSent);
}

// Builds all widgets once, first the contents, then the layouts, the texts and last the
// connections. The connections come last so that the starting values set here, such as port 21 or
// the first entry of a combo box, do not reach Settings or set off the plain FTP warning.
TFTPForm::TFTPForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FTPForm"));
    // A dialog-type window, so that the window system keeps it above the
    // gallery dialog that opened it, also when that (modal) one comes up.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    KeepAboveOwner(this);
    setWindowTitle(QStringLiteral("FTP"));

    // Created before the content widget on purpose: both later share one grid cell, and the
    // sibling created later is drawn on top.
    Gradient = new GradientPage(kGradientStart, kGradientEnd, this);
    Gradient->setObjectName(QStringLiteral("Gradient"));
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("Content"));

    Image1 = namedLabel(QStringLiteral("Image1"), content);
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Image1->hide();

    GroupBox1 = new QGroupBox(content);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = namedLabel(QStringLiteral("Label1"), GroupBox1);
    Label2 = namedLabel(QStringLiteral("Label2"), GroupBox1);
    Label3 = namedLabel(QStringLiteral("Label3"), GroupBox1);
    Label4 = namedLabel(QStringLiteral("Label4"), GroupBox1);
    Edit1 = namedEdit(QStringLiteral("Edit1"), GroupBox1);
    Edit2 = namedEdit(QStringLiteral("Edit2"), GroupBox1);
    Edit3 = namedEdit(QStringLiteral("Edit3"), GroupBox1);
    Edit3->setEchoMode(QLineEdit::Password);
    Edit4 = namedEdit(QStringLiteral("Edit4"), GroupBox1);
    // Only a starting value for the field; showSettings() replaces it with the port from the
    // settings.
    Edit4->setText(QStringLiteral("21"));
    // Five characters are enough for the highest port, 65535. The fixed width below leaves room
    // for seven digits and 16 pixels for the frame.
    Edit4->setMaxLength(5);
    Edit4->setFixedWidth(Edit4->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16);
    Edit1->setMinimumWidth(260);
    SecurityComboBox = new QComboBox(GroupBox1);
    SecurityComboBox->setObjectName(QStringLiteral("SecurityComboBox"));
    // The order matters: index 0 is TLS and index 1 is plain FTP, and both showSettings() and
    // securityChanged() count on it.
    SecurityComboBox->addItems({ say(Text::SecurityTls), say(Text::SecurityPlain) });
    FTPModusComboBox = new QComboBox(GroupBox1);
    FTPModusComboBox->setObjectName(QStringLiteral("FTPModusComboBox"));
    // The index is stored as it is in Settings.modus, and UploadBtnClick() reads 1 as active mode,
    // so a new or moved entry would change the meaning of saved settings.
    FTPModusComboBox->addItems(
        { QStringLiteral("FTP-Mode: Passive (Default/Empfohlen)"), QStringLiteral("FTP-Mode: Active") });
    auto* grid1 = new QGridLayout(GroupBox1);
    grid1->setHorizontalSpacing(10);
    grid1->addWidget(Label1, 0, 0);
    grid1->addWidget(Edit1, 0, 1, 1, 2);
    grid1->addWidget(Label2, 1, 0);
    grid1->addWidget(Edit2, 1, 1, 1, 2);
    grid1->addWidget(Label3, 2, 0);
    grid1->addWidget(Edit3, 2, 1, 1, 2);
    grid1->addWidget(Label4, 3, 0);
    grid1->addWidget(Edit4, 3, 1, Qt::AlignLeft);
    grid1->addWidget(SecurityComboBox, 4, 0, 1, 3);
    grid1->addWidget(FTPModusComboBox, 5, 0, 1, 3);
    grid1->setColumnStretch(2, 1);

    GroupBox2 = new QGroupBox(content);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Label5 = namedLabel(QStringLiteral("Label5"), GroupBox2);
    Edit5 = namedEdit(QStringLiteral("Edit5"), GroupBox2);
    auto* grid2 = new QGridLayout(GroupBox2);
    grid2->setHorizontalSpacing(10);
    grid2->addWidget(Label5, 0, 0);
    grid2->addWidget(Edit5, 0, 1);
    grid2->setColumnStretch(1, 1);

    ListBox1 = new QListWidget(content);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox2 = new QListWidget(content);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    for (QListWidget* list : { ListBox1, ListBox2 }) {
        list->setMinimumHeight(110);
        list->setMinimumWidth(420);
    }
    ProgressBar1 = new QProgressBar(content);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    SummaryLabel = namedLabel(QStringLiteral("SummaryLabel"), content);
    SummaryLabel->setWordWrap(true);
    // It quotes the server's answer, which is text, whatever markup it holds.
    SummaryLabel->setTextFormat(Qt::PlainText);
    SummaryLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for a summary of two lines, so that it never pushes the window's size.
    SummaryLabel->setMinimumHeight(SummaryLabel->fontMetrics().lineSpacing() * 2 + 4);
    UploadBtn = new QPushButton(content);
    UploadBtn->setObjectName(QStringLiteral("UploadBtn"));
    // Enter in one of the fields presses this button. The cancel button gives up autoDefault
    // below, so it does not take over that role when it has the focus.
    UploadBtn->setDefault(true);
    QFont bold = UploadBtn->font();
    bold.setBold(true);
    UploadBtn->setFont(bold);
    CancelBtn = new QPushButton(content);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    // Off until setRunning(true), since there is nothing to cancel before an upload starts.
    CancelBtn->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(UploadBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(GroupBox1);
    column->addWidget(GroupBox2);
    // The two lists share the free height 1 to 2: of 360 pixels the course of the connection gets
    // 120 and the file list 240, as long as neither falls below its minimum of 110.
    column->addWidget(ListBox1, 1);
    column->addWidget(ListBox2, 2);
    column->addWidget(ProgressBar1);
    column->addWidget(SummaryLabel);
    column->addLayout(buttons);
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(12);
    outer->addWidget(Image1, 0, Qt::AlignTop);
    outer->addLayout(column, 1);
    auto* stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // The gradient and the content lie in the same cell, so the gradient fills the whole window
    // behind the fields. The margins are 0 for that reason; the visible border of 12 pixels
    // belongs to the content's own layout.
    stack->addWidget(Gradient, 0, 0);
    stack->addWidget(content, 0, 0);
    // Keeps the user from shrinking the window below what the contents need, while it can still
    // grow.
    stack->setSizeConstraint(QLayout::SetMinimumSize);

    GroupBox1->setTitle(LangText(2800));
    Label1->setText(LangText(2801));
    Label2->setText(LangText(2802));
    Label3->setText(LangText(2803));
    Label4->setText(LangText(2804));
    GroupBox2->setTitle(LangText(2805));
    Label5->setText(LangText(2806));
    UploadBtn->setText(LangText(2807));
    CancelBtn->setText(say(Text::Cancel));

    // This and the next three handlers copy each edit into Settings at once, so saving needs no
    // step that collects the fields. Edit3 has no such handler: the password stays out of Settings
    // and is read from the field when an upload starts.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_filling) {
            Settings.host = t;
        }
    });
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_filling) {
            Settings.userId = t;
        }
    });
    connect(Edit4, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_filling) {
            Settings.port = t;
        }
    });
    connect(Edit5, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_filling) {
            Settings.ServerDir = t;
        }
    });
    connect(FTPModusComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Under TLS the box shows passive whatever the user chose before, so its index must not
        // overwrite Settings.modus. An index of -1 means that no entry is selected and is ignored
        // too.
        if (!m_filling && index >= 0 && Settings.security == FtpSecurity::Plain) {
            Settings.modus = index;
        }
    });
    connect(SecurityComboBox, &QComboBox::currentIndexChanged, this, &TFTPForm::securityChanged);
    connect(UploadBtn, &QPushButton::clicked, this, &TFTPForm::UploadBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TFTPForm::CancelBtnClick);
}

TFTPForm::~TFTPForm() = default;

// The members have to be set first, because FormShow() reads the picture, the files and the
// gradient flag from them. The same window can be opened again with other arguments; everything
// shown from them is loaded anew.
void TFTPForm::Execute(const QString& sidePicture, const QString& settingsFile, const QString& programFolder,
    const QString& localFolder, bool gradientFlag)
{
    m_sidePicture = sidePicture;
    m_settingsFile = settingsFile;
    m_programFolder = programFolder;
    m_localFolder = localFolder;
    m_gradient = gradientFlag;
    FormShow();
    show();
    raise();
    activateWindow();
    // Comes after show(), because the colours depend on where the group boxes lie, and the layout
    // has given them their places by then.
    ApplyGradientColors();
}

// Loads picture, settings and password into the widgets and fits the window to them. It replaces
// the whole of Settings, so edits that were not saved are lost here.
void TFTPForm::FormShow()
{
    const QPixmap side(m_sidePicture);
    Image1->setPixmap(side);
    // A missing or unreadable picture gives a null pixmap; the label is then hidden, so that it
    // takes no space beside the fields.
    Image1->setVisible(!side.isNull());
    Gradient->setVisible(m_gradient);
    ProgressBar1->setValue(0);

    const FtpSettingsFile loaded = LoadFtpSettings(m_settingsFile, m_programFolder);
    Settings = loaded.settings;
    FtpPasswords& passwords = FtpPasswords::instance();
    // The number, not the text, is part of the key under which a password is kept.
    // UploadBtnClick() builds the key the same way, from trimmed host, port number and user ID; if
    // one of them differed, the stored password would not be found again.
    const int port = FtpPortNumber(Settings.port);
    if (!loaded.legacyPassword.isEmpty()) {
        // An older version kept the password in the file: it moves to the
        // secret store (or memory) and leaves the file at the next save.
        passwords.remember(Settings.host.trimmed(), port, Settings.userId, loaded.legacyPassword);
    }
    showSettings();
    // Must follow the remember() above, so that a password just taken over from the file appears
    // in the field at once. It is looked up only here: changing host or user later leaves the
    // field as it is.
    Edit3->setText(passwords.recall(Settings.host.trimmed(), port, Settings.userId));
    if (layout()) {
        // Hiding or showing the picture changes the space needed; the layout is brought up to date
        // first, so that adjustSize() does not work with old sizes.
        layout()->activate();
    }
    adjustSize();
}

// Writes Settings into the fields with m_filling set, since each setText() fires textChanged and
// would otherwise come back as user input. The box for the security would also bring up the plain
// FTP warning just for loading a file.
void TFTPForm::showSettings()
{
    m_filling = true;
    Edit1->setText(Settings.host);
    Edit2->setText(Settings.userId);
    Edit4->setText(Settings.port);
    Edit5->setText(Settings.ServerDir);
    SecurityComboBox->setCurrentIndex(Settings.security == FtpSecurity::Plain ? 1 : 0);
    m_filling = false;
    // Called after the flag is cleared; showModeBox() sets it for itself and puts back the value
    // it found.
    showModeBox();
}

// Brings the mode box in line with the security. Under TLS it shows passive and is locked, but
// Settings.modus keeps the user's choice: with modus 1 the box shows entry 0 under TLS and entry 1
// again after a change to plain FTP.
void TFTPForm::showModeBox()
{
    const bool tls = Settings.security == FtpSecurity::Tls;
    const bool filling = m_filling;
    m_filling = true;
    FTPModusComboBox->setCurrentIndex(tls ? 0 : Settings.modus);
    m_filling = filling;
    // Uploading() counts here as well, so the box does not open up in the middle of an upload;
    // finished() therefore calls this again once the upload has ended.
    FTPModusComboBox->setEnabled(!tls && !Uploading());
    FTPModusComboBox->setToolTip(tls ? say(Text::PassiveWithTls) : QString());
}

// Takes over the user's choice of FTPS or plain FTP. The mode box is updated before the warning,
// so the window already shows the new state while the message is up.
void TFTPForm::securityChanged(int index)
{
    if (m_filling || index < 0) {
        return;
    }
    Settings.security = index == 1 ? FtpSecurity::Plain : FtpSecurity::Tls;
    showModeBox();
    if (Settings.security == FtpSecurity::Plain && !m_plainWarned) {
        // Set before the message is shown, so the warning cannot appear a second time if the
        // choice changes again.
        m_plainWarned = true;
        Prompter::current().messageBox(
            say(Text::PlainWarning), windowTitle(), PromptButton::Ok, PromptIcon::Warning);
    }
}

// Gives each group box one solid colour, the one the gradient has at the height of the box's top
// edge, so that the box blends in with the background. Without the gradient, the default palette
// comes back and the box no longer paints its own background.
void TFTPForm::ApplyGradientColors()
{
    for (QGroupBox* box : { GroupBox1, GroupBox2 }) {
        if (m_gradient) {
            QPalette palette = box->palette();
            // The box is a child of the content widget, so its position is converted to that of
            // the window, which the gradient fills from the top.
            const int top = box->mapTo(this, QPoint(0, 0)).y();
            palette.setColor(QPalette::Window, colorRefToQColor(Gradient->colorAt(top)));
            box->setPalette(palette);
            box->setAutoFillBackground(true);
        } else {
            box->setPalette(QPalette());
            box->setAutoFillBackground(false);
        }
    }
}

void TFTPForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A new size moves the boxes or changes the gradient behind them, so the colours are picked
    // again.
    ApplyGradientColors();
}

// Does nothing before Execute() has given a file name. A failed save is reported but not returned,
// so the caller goes on: an upload still starts and the window still closes.
void TFTPForm::saveSettings()
{
    if (m_settingsFile.isEmpty()) {
        return;
    }
    QString error;
    if (!SaveFtpSettings(m_settingsFile, Settings, &error)) {
        Prompter::current().showMessage(error);
    }
}

// False before the first upload as well as after the last one, since m_upload stays set when an
// upload ends.
bool TFTPForm::Uploading() const
{
    return m_upload && m_upload->isRunning();
}

void TFTPForm::setRunning(bool running)
{
    // Disabling a group box disables all fields in it, so host, port and folder cannot change
    // under a running upload. The list type is spelled out because the three pointers have
    // different types.
    for (QWidget* w : std::initializer_list<QWidget*> { GroupBox1, GroupBox2, UploadBtn }) {
        w->setEnabled(!running);
    }
    CancelBtn->setEnabled(running);
}

// The index must be valid for m_commands. All three values go into one arg() call, which does not
// look again at inserted text, so a file name that contains %2 stays as it is. A waiting
// index.html reads "copy index.html index.html  –  waiting" in English.
QString TFTPForm::entryLine(int index, const QString& result) const
{
    const FtpCommand& c = m_commands[index];
    return QStringLiteral("copy %1 %2  –  %3").arg(QFileInfo(c.localPath).fileName(), c.remoteName, result);
}

void TFTPForm::addStatus(const QString& text)
{
    ListBox1->addItem(text);
    // Selecting the new last row makes the list scroll along with the course of the connection.
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}

// Checks run from cheap to costly, and each failed one leaves before a worker exists. Settings are
// saved before the checks, so the input is kept even when the upload does not start.
void TFTPForm::UploadBtnClick()
{
    // The button is disabled during an upload, but this method is public and can also be called
    // directly; a second start would replace the running m_upload.
    if (Uploading()) {
        return;
    }
    saveSettings();
    const QString host = Settings.host.trimmed();
    const int port = FtpPortNumber(Settings.port);
    // FtpPortNumber() gives 0 for a text that is no usable port. The message quotes the text as
    // typed, and the focus goes to the field to correct.
    if (port == 0) {
        Prompter::current().showMessage(say(Text::PortInvalid).arg(Settings.port));
        Edit4->setFocus();
        return;
    }
    if (Edit3->text().isEmpty()) {
        Prompter::current().showMessage(say(Text::PasswordMissing));
        Edit3->setFocus();
        return;
    }
    // Stored before the connection is tried, so the password is remembered even if the server
    // turns out to be unreachable.
    FtpPasswords::instance().remember(host, port, Settings.userId, Edit3->text());

    m_commands = BuildUploadList(m_localFolder, Settings.ServerDir);
    // The old results go before the check for an empty list, so after "nothing to upload" no rows
    // remain that have no entry in m_commands.
    ListBox1->clear();
    ListBox2->clear();
    SummaryLabel->clear();
    ProgressBar1->setValue(0);
    if (m_commands.isEmpty()) {
        Prompter::current().showMessage(say(Text::NothingToUpload));
        return;
    }
    // One row for each command, in the same order: itemDone() later finds its row by the command's
    // index alone.
    for (int i = 0; i < m_commands.size(); ++i) {
        ListBox2->addItem(entryLine(i, say(Text::Waiting)));
    }

    FtpServer server;
    server.host = host;
    server.port = port;
    server.user = Settings.userId;
    server.password = Edit3->text();
    server.security = Settings.security;
    server.activeMode = Settings.modus == 1;
    server.caFile = CaFile;
    // Replaces the object of an earlier upload, which has ended by now because of the check at the
    // top.
    m_upload = std::make_unique<FtpUpload>(server, m_commands);
    // The callbacks come from the worker thread; the window is changed on its own.
    auto post = [this](auto f) { QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection); };
    // The callbacks must be in place before start(), as the worker may call them at once. Text and
    // results are captured by value, because the references end with the callback while the queued
    // call runs later. Calls still queued when the window is destroyed are dropped, since it is
    // their context object.
    m_upload->callbacks.status
        = [this, post](const QString& text) { post([this, text] { addStatus(text); }); };
    m_upload->callbacks.item
        = [this, post](int index, const FtpItemResult& r) { post([this, index, r] { itemDone(index, r); }); };
    m_upload->callbacks.progress
        = [this, post](int percent) { post([this, percent] { ProgressBar1->setValue(percent); }); };
    m_upload->callbacks.finished
        = [this, post](const FtpSummary& summary) { post([this, summary] { finished(summary); }); };
    if (qEnvironmentVariableIsSet("VILMORIX_FTP_TRACE")) {
        // The client's exchange with the server for a developer; the password shows as stars.
        m_upload->callbacks.trace = [](const QString& line) { qInfo("ftp: %s", qUtf8Printable(line)); };
    }
    // Locks the fields before the worker starts; finished() unlocks them, and being queued it
    // cannot run before this method has returned to the event loop.
    setRunning(true);
    m_upload->start();
    emit uploadStarted();
}

// Runs in the window's thread for each reported file and rewrites its row with the new result, so
// a row always shows the latest state only.
void TFTPForm::itemDone(int index, const FtpItemResult& result)
{
    QString text;
    switch (result.state) {
    case FtpItemState::Waiting:
        text = say(Text::Waiting);
        break;
    case FtpItemState::Sent:
        text = say(Text::Sent);
        break;
    case FtpItemState::Failed:
        text = say(Text::Failed).arg(result.message);
        break;
    case FtpItemState::NotSent:
        text = say(Text::NotSent).arg(result.message);
        break;
    }
    // item() gives null for an index outside the list, and the report is then ignored; entryLine()
    // is reached only with a row that exists.
    if (QListWidgetItem* item = ListBox2->item(index)) {
        item->setText(entryLine(index, text));
        if (result.state == FtpItemState::Failed || result.state == FtpItemState::NotSent) {
            // Only failed and unsent files turn red. The colour is never set back here, but each
            // upload fills the list with new rows.
            item->setForeground(QColor(0xb0, 0x00, 0x00));
        }
        ListBox2->setCurrentRow(index);
    }
}

// Closes an upload in the window: controls first, then the summary, then a message for the ends
// where no file could be sent. Other ends, such as a cancelled upload or a lost connection, show
// only in the summary label.
void TFTPForm::finished(const FtpSummary& summary)
{
    if (m_upload) {
        // The report is sent by the worker itself, which may still be on its way out. Waiting
        // makes Uploading() false for showModeBox() below, which would otherwise leave the mode
        // box locked. The worker's calls are queued without waiting for an answer, so this cannot
        // block both threads.
        m_upload->wait();
    }
    setRunning(false);
    showModeBox();
    SummaryLabel->setText(SummaryText(summary, CurrentLanguage()));
    if (summary.end == FtpEnd::ConnectFailed) {
        addStatus(LangText(10028));
        // The general text comes first and the summary with the actual error after a blank line.
        Prompter::current().messageBox(LangText(10028) + QStringLiteral("\n\n") + SummaryLabel->text(),
            windowTitle(), PromptButton::Ok, PromptIcon::Warning);
    } else if (summary.end == FtpEnd::LoginFailed || summary.end == FtpEnd::TurnedAway) {
        // The connection was made: the server said no, in its own words.
        addStatus(SummaryLabel->text());
        Prompter::current().messageBox(
            SummaryLabel->text(), windowTitle(), PromptButton::Ok, PromptIcon::Warning);
    }
    emit uploadFinished();
}

// Only asks the upload to stop. The fields stay locked until its finished report arrives, which
// also writes the summary.
void TFTPForm::CancelBtnClick()
{
    if (m_upload) {
        m_upload->cancel();
    }
}

// Ends a running upload before the window closes. The wait blocks the window's thread until the
// worker is done, so cancel() has to come first, or closing would last as long as the rest of the
// upload.
void TFTPForm::closeEvent(QCloseEvent* event)
{
    if (m_upload) {
        m_upload->cancel();
        m_upload->wait();
    }
    // Keeps edits made since the last upload or without any upload at all.
    saveSettings();
    QDialog::closeEvent(event);
}

} // namespace vx
