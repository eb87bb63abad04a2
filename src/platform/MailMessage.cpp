/*
 * Hands a mail to the desktop's mail program through the xdg-email launcher and words each failure
 * for the user. SendMail calls MailLauncher::launch, which checks the launcher, the attachments
 * and the length of the address in that order, and starts the process only when all of them pass.
 * Each step ends in a MailOutcome, whose default value means success; MailFailureReason turns the
 * others into text. AttachmentFileName stands apart from this path: it builds base names free of
 * the commas and quotes the attachment check refuses, and its only state is the caller's set of
 * taken names.
 */
#include "platform/MailMessage.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "platform/ProcessRunner.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace vx {

namespace {

// One name for both the lookup along PATH and the texts shown to the user.
const QString kLauncherName = QStringLiteral("xdg-email");

// xdg-email's exit codes for a file it cannot find or read, and for a missing
// tool (no mail program it knows how to start).
constexpr int kLauncherFileMissing = 2;
constexpr int kLauncherToolMissing = 3;
constexpr int kLauncherFileUnreadable = 5;

// The launcher folds everything into one mailto address, percent-encoded, and
// hands it to the mail program as one argument; Linux takes at most 128 KiB
// (with the closing NUL) in one argument.
constexpr qsizetype kLongestArgument = 128 * 1024 - 1;

// Encodes the text's UTF-8 bytes. "&", "?" and "," become "%26", "%3F" and "%2C", so nothing
// inside a value can start a new field or split a list of addresses.
QByteArray encoded(const QString& text)
{
    return QUrl::toPercentEncoding(text, "@");
}

QString encodedAddresses(const QStringList& addresses)
{
    QStringList parts;
    for (const QString& address : addresses) {
        const QString trimmed = address.trimmed();
        if (!trimmed.isEmpty()) {
            parts.append(QString::fromLatin1(encoded(trimmed)));
        }
    }
    return parts.join(QLatin1Char(','));
}

// The length of the one address the launcher will build from the message.
qsizetype handedOverLength(const MailMessage& message)
{
    qsizetype length = message.mailtoAddress().size() + 1;
    // Measured after encoding, because that is the form that has to fit: a blank grows to three
    // bytes ("%20") and an "é" to six ("%C3%A9").
    length += 8 + encoded(message.subject).size(); // "subject="
    length += 6 + encoded(message.bodyText()).size(); // "&body="
    for (const QString& path : message.attachments) {
        length += 8 + encoded(path).size(); // "&attach="
    }
    return length;
}

// An attachment the launcher cannot take, or Sent when all are fine.
MailOutcome checkAttachments(const QStringList& attachments)
{
    // The first attachment that fails ends the check, and its path goes into `detail` so that the
    // message can name it.
    for (const QString& path : attachments) {
        const QFileInfo info(path);
        // Must come before the open below: isFile() follows links and turns down folders and named
        // pipes, and opening a pipe for reading could block. An absolute path also starts with
        // "/", so it cannot look like an option.
        if (!QDir::isAbsolutePath(path) || !info.isFile()) {
            return { MailResult::AttachmentMissing, path, 0 };
        }
        // Some mail programs get the attachments as one comma-separated,
        // quoted list; a comma or a quote in a path would split it or end it.
        if (path.contains(QLatin1Char(',')) || path.contains(QLatin1Char('\''))
            || path.contains(QLatin1Char('"'))) {
            return { MailResult::AttachmentNameRefused, path, 0 };
        }
        // Actually opening the file tests the access as it really is; the QFile closes it again at
        // the end of each round.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return { MailResult::AttachmentUnreadable, path, 0 };
        }
    }
    return {};
}

// Sorts the end of the launcher's process into a MailResult. The order matters: the exit code
// means something only once the process is known to have started and to have ended by itself.
MailOutcome outcomeOfRun(const ProcessResult& run)
{
    if (run.succeeded()) {
        return {};
    }
    if (!run.started) {
        return { MailResult::LauncherNotStarted, run.errorText, 0 };
    }
    if (run.crashed || run.exitCode < 0) {
        return { MailResult::LauncherFailed, run.errorText, run.exitCode };
    }
    // The launcher's code does not say which file it means, so `detail` stays empty for the known
    // codes. MailFailureReason takes the empty `detail` as the sign to speak of "an attachment"
    // and to add the code.
    switch (run.exitCode) {
    case kLauncherFileMissing:
        return { MailResult::AttachmentMissing, QString(), run.exitCode };
    case kLauncherToolMissing:
        return { MailResult::NoMailProgram, QString(), run.exitCode };
    case kLauncherFileUnreadable:
        return { MailResult::AttachmentUnreadable, QString(), run.exitCode };
    default:
        return { MailResult::LauncherFailed, run.errorText, run.exitCode };
    }
}

// Falls back to English when the text for the current language is empty, so a gap in the
// translations does not leave a message blank.
QString translated(const LanguageLiterals& literals)
{
    const QString text = pickByLanguage(CurrentLanguage(), literals);
    return text.isEmpty() ? literals.english : text;
}

// "(xdg-email, code 4)" after a reason the launcher gave by its exit code.
QString launcherCode(const MailOutcome& outcome)
{
    // Starts with a blank because it is appended straight to a sentence. The first arg() fills %1
    // and %2 together, which leaves %3 for the number.
    return QStringLiteral(" (%1, %2 %3)")
        .arg(kLauncherName,
            translated({ .german = QStringLiteral("Code"),
                .english = QStringLiteral("code"),
                .italian = QStringLiteral("codice"),
                .spanish = QStringLiteral("código"),
                .french = QStringLiteral("code") }))
        .arg(outcome.exitCode);
}

// What a name can hold on its way to the recipient: xdg-email hands some mail
// programs the attachments as one quoted, comma-separated list, in which a
// quote or a comma splits or ends it and a backslash starts an escape; a
// control or format character (a line break, a reversal of the writing
// direction) is no part of a name; and the recipient may keep the file on a
// Windows file system, which refuses the path separators and ':*?<>|'.
// Everything else, '&', ';', '$' and '`' too, goes out as it is: each
// attachment is one argument of its own, never read by a shell as a command.
bool carriedInAttachmentName(char32_t c)
{
    // The range check has to come before the cast to char, which would cut a larger code point
    // down to its low byte: U+012C, a letter, would become 0x2C, a comma, and be refused.
    if (c < 0x80 && QByteArrayView("'\",/\\:*?<>|").contains(char(c))) {
        return false;
    }
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

// Windows keeps the names of its devices for them, with any extension after
// them: "CON.jpg" or "lpt1.old.jpg" cannot be saved there. A "_" after the
// device's name makes it an ordinary name.
QString withoutWindowsDeviceName(const QString& base)
{
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9]) *(\\.|$)"),
        QRegularExpression::CaseInsensitiveOption);
    // The device name has to be followed by blanks and a dot, by blanks and the end, or directly
    // by either. "con" and "com1.old" match, while "console" and "com10" are ordinary names and
    // stay.
    const QRegularExpressionMatch match = device.match(base);
    if (!match.hasMatch()) {
        return base;
    }
    // The end of group 1, not of the whole match, so the "_" lands right behind the device name:
    // "lpt1.old" becomes "lpt1_.old".
    const qsizetype end = match.capturedEnd(1);
    return base.left(end) + QLatin1Char('_') + base.mid(end);
}

} // namespace

// Works in a fixed order: split off the extension, replace, shorten, trim, fill an empty name,
// defuse device names, then number. Each step may undo what an earlier one settled, so moving one
// can let a bad name through. The strings in `taken` must be case-folded, as this function stores
// them; pass the same set for all attachments of one mail.
QString AttachmentFileName(const QString& userName, const QString& extension, QSet<QString>& taken)
{
    // Composed first, so that an accent typed as a letter plus a combining
    // mark stays one letter.
    const QString name = userName.normalized(QString::NormalizationForm_C);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "trip.old.png" gives "trip.old". A dot in first place starts
    // no extension, so ".hidden" is kept whole here and loses its dot further down.
    const QString wanted = dot > 0 ? name.left(dot) : name;
    QString base;
    bool replacing = false;
    // Goes by whole code points, so a character outside the basic plane is judged once and not as
    // two surrogate halves. `replacing` stays set through a run of refused characters: "a,'b"
    // becomes "a_b".
    for (const char32_t c : wanted.toUcs4()) {
        if (!carriedInAttachmentName(c)) {
            if (!replacing) {
                base += QLatin1Char('_');
            }
            replacing = true;
            continue;
        }
        replacing = false;
        base += QString::fromUcs4(&c, 1);
    }
    // A file name holds at most 255 bytes: room for the extension and a number.
    constexpr qsizetype kLongestBase = 200;
    // The limit counts UTF-8 bytes while chop() counts UTF-16 units, hence measuring anew after
    // each cut. A low surrogate at the end is removed together with its high half, as half a pair
    // is no valid text.
    while (base.toUtf8().size() > kLongestBase) {
        base.chop(base.back().isLowSurrogate() ? 2 : 1);
    }
    // No hidden file, no name that looks like an option, no blank at either end.
    while (!base.isEmpty()
        && (base.front() == QLatin1Char('.') || base.front() == QLatin1Char('-') || base.front().isSpace())) {
        base.remove(0, 1);
    }
    // Runs after the shortening, since a cut can leave a blank or a dot at the new end.
    while (!base.isEmpty() && (base.back() == QLatin1Char('.') || base.back().isSpace())) {
        base.chop(1);
    }
    if (base.isEmpty()) {
        base = QStringLiteral("picture");
    }
    // Has to follow the trimming, which can bring a device name to light: ".con" is harmless until
    // its dot is gone.
    base = withoutWindowsDeviceName(base);
    QString result = base + extension;
    // Numbers start at 2, as the first holder of the name has none. With "photo.jpg" taken,
    // "Photo.png" comes out as "Photo (2).jpg", in the user's own spelling; only the comparison is
    // case-folded.
    for (int number = 2; taken.contains(result.toCaseFolded()); ++number) {
        result = base + QStringLiteral(" (%1)").arg(number) + extension;
    }
    taken.insert(result.toCaseFolded());
    return result;
}

// No lines give an empty string, which arguments() takes as no body. A single empty line gives one
// line feed and so is passed on as a body.
QString MailMessage::bodyText() const
{
    QString text;
    for (const QString& line : bodyLines) {
        text += line;
        text += QLatin1Char('\n');
    }
    return text;
}

QString MailMessage::mailtoAddress() const
{
    const QString toPart = encodedAddresses(to);
    QStringList fields;
    if (const QString ccPart = encodedAddresses(cc); !ccPart.isEmpty()) {
        fields.append(QStringLiteral("cc=") + ccPart);
    }
    if (const QString bccPart = encodedAddresses(bcc); !bccPart.isEmpty()) {
        fields.append(QStringLiteral("bcc=") + bccPart);
    }
    if (toPart.isEmpty() && fields.isEmpty()) {
        return {};
    }
    QString address = QStringLiteral("mailto:") + toPart;
    if (!fields.isEmpty()) {
        address += QLatin1Char('?') + fields.join(QLatin1Char('&'));
    }
    return address;
}

MailLauncher::MailLauncher(QString program)
    : m_program(std::move(program))
{
}

// The absolute path keeps the launcher valid if the working directory changes later. An empty path
// stands for "not found", which is what isAvailable() tests.
MailLauncher MailLauncher::findOnPath()
{
    const QString found = QStandardPaths::findExecutable(kLauncherName);
    return MailLauncher(found.isEmpty() ? QString() : QFileInfo(found).absoluteFilePath());
}

MailLauncher MailLauncher::desktop()
{
    static QString found;
    // An empty path is never kept as an answer; it only means that the next call searches again.
    if (found.isEmpty()) {
        found = findOnPath().program();
    }
    return MailLauncher(found);
}

// Empty parts are left out together with their option, so no option is passed with an empty value.
// Each text follows its option as a separate list entry and needs no quoting.
QStringList MailLauncher::arguments(const MailMessage& message)
{
    QStringList arguments { QStringLiteral("--utf8") };
    if (!message.subject.isEmpty()) {
        arguments << QStringLiteral("--subject") << message.subject;
    }
    if (const QString body = message.bodyText(); !body.isEmpty()) {
        arguments << QStringLiteral("--body") << body;
    }
    for (const QString& path : message.attachments) {
        arguments << QStringLiteral("--attach") << path;
    }
    if (const QString address = message.mailtoAddress(); !address.isEmpty()) {
        arguments << address;
    }
    return arguments;
}

// The checks run from cheap to costly and before any process exists, so a refused mail leaves
// nothing started. They also give a more precise reason than an exit code could, such as the path
// concerned.
MailOutcome MailLauncher::launch(const MailMessage& message) const
{
    if (!isAvailable()) {
        return { MailResult::LauncherMissing, QString(), 0 };
    }
    // Sent is only the default value here and means "no objection"; nothing has been handed over
    // yet.
    if (const MailOutcome checked = checkAttachments(message.attachments);
        checked.result != MailResult::Sent) {
        return checked;
    }
    // A length of exactly 131071 bytes still passes, as the closing NUL then fills the 128 KiB.
    if (handedOverLength(message) > kLongestArgument) {
        return { MailResult::TextTooLarge, QString(), 0 };
    }
    return outcomeOfRun(ProcessRunner::runAndWait(m_program, arguments(message)));
}

QString MailFailureReason(const MailOutcome& outcome)
{
    switch (outcome.result) {
    case MailResult::Sent:
        return {};
    case MailResult::LauncherMissing:
        return translated({ .german = QStringLiteral("Es ist kein Programm zum Übergeben von E-Mails "
                                                     "installiert (xdg-email aus dem Paket xdg-utils)"),
            .english = QStringLiteral(
                "No program for handing over e-mails is installed (xdg-email of the package xdg-utils)"),
            .italian = QStringLiteral(
                "Non è installato alcun programma per inoltrare e-mail (xdg-email del pacchetto xdg-utils)"),
            .spanish = QStringLiteral("No hay instalado ningún programa para entregar correos electrónicos "
                                      "(xdg-email del paquete xdg-utils)"),
            .french = QStringLiteral("Aucun programme pour transmettre les e-mails n'est installé "
                                     "(xdg-email du paquet xdg-utils)") });
    // Both values go into one arg() call, so a "%1" inside the error text is not taken for a
    // placeholder and replaced.
    case MailResult::LauncherNotStarted:
        return translated({ .german = QStringLiteral("%1 ließ sich nicht starten: %2"),
                              .english = QStringLiteral("%1 could not be started: %2"),
                              .italian = QStringLiteral("Impossibile avviare %1: %2"),
                              .spanish = QStringLiteral("No se pudo iniciar %1: %2"),
                              .french = QStringLiteral("Impossible de lancer %1 : %2") })
            .arg(kLauncherName, outcome.detail);
    case MailResult::NoMailProgram:
        return translated({ .german
                   = QStringLiteral("Auf diesem Desktop ist kein E-Mail-Programm eingerichtet"),
                   .english = QStringLiteral("No e-mail program is set up on this desktop"),
                   .italian = QStringLiteral("Su questo desktop non è configurato alcun programma di posta"),
                   .spanish
                   = QStringLiteral("No hay ningún programa de correo configurado en este escritorio"),
                   .french = QStringLiteral("Aucun programme de messagerie n'est configuré sur ce bureau") })
            + launcherCode(outcome);
    case MailResult::AttachmentMissing:
        // An empty `detail` means the launcher reported the file, which can happen when it
        // vanished after checkAttachments had passed it. Otherwise our own check found it and the
        // path is known.
        if (outcome.detail.isEmpty()) {
            return translated({ .german = QStringLiteral("Ein Anhang ist nicht vorhanden"),
                       .english = QStringLiteral("An attachment does not exist"),
                       .italian = QStringLiteral("Un allegato non esiste"),
                       .spanish = QStringLiteral("Un archivo adjunto no existe"),
                       .french = QStringLiteral("Une pièce jointe n'existe pas") })
                + launcherCode(outcome);
        }
        return translated({ .german = QStringLiteral("Der Anhang ist nicht vorhanden: %1"),
                              .english = QStringLiteral("The attachment does not exist: %1"),
                              .italian = QStringLiteral("L'allegato non esiste: %1"),
                              .spanish = QStringLiteral("El archivo adjunto no existe: %1"),
                              .french = QStringLiteral("La pièce jointe n'existe pas : %1") })
            .arg(outcome.detail);
    case MailResult::AttachmentUnreadable:
        if (outcome.detail.isEmpty()) {
            return translated({ .german = QStringLiteral("Ein Anhang lässt sich nicht lesen"),
                       .english = QStringLiteral("An attachment cannot be read"),
                       .italian = QStringLiteral("Un allegato non può essere letto"),
                       .spanish = QStringLiteral("No se puede leer un archivo adjunto"),
                       .french = QStringLiteral("Une pièce jointe ne peut pas être lue") })
                + launcherCode(outcome);
        }
        return translated({ .german = QStringLiteral("Der Anhang lässt sich nicht lesen: %1"),
                              .english = QStringLiteral("The attachment cannot be read: %1"),
                              .italian = QStringLiteral("L'allegato non può essere letto: %1"),
                              .spanish = QStringLiteral("No se puede leer el archivo adjunto: %1"),
                              .french = QStringLiteral("La pièce jointe ne peut pas être lue : %1") })
            .arg(outcome.detail);
    case MailResult::AttachmentNameRefused:
        return translated(
            { .german = QStringLiteral("Das E-Mail-Programm kann keinen Anhang übernehmen, dessen "
                                       "Pfad ein Komma oder Anführungszeichen enthält: %1"),
                .english = QStringLiteral("The e-mail program cannot take an attachment whose path "
                                          "contains a comma or a quotation mark: %1"),
                .italian = QStringLiteral("Il programma di posta non accetta un allegato il cui "
                                          "percorso contiene una virgola o un apice: %1"),
                .spanish = QStringLiteral("El programa de correo no admite un archivo adjunto cuya "
                                          "ruta contiene una coma o comillas: %1"),
                .french = QStringLiteral("Le programme de messagerie n'accepte pas une pièce "
                                         "jointe dont le chemin contient une virgule ou un "
                                         "guillemet : %1") })
            .arg(outcome.detail);
    case MailResult::TextTooLarge:
        return translated({ .german
            = QStringLiteral("Der Text der E-Mail ist zu lang für das E-Mail-Programm"),
            .english = QStringLiteral("The text of the e-mail is too long for the e-mail program"),
            .italian = QStringLiteral("Il testo dell'e-mail è troppo lungo per il programma di posta"),
            .spanish = QStringLiteral("El texto del correo es demasiado largo para el programa de correo"),
            .french = QStringLiteral("Le texte de l'e-mail est trop long pour le programme de messagerie") });
    case MailResult::LauncherFailed:
        // Zero or a negative number is no error code the launcher chose, so the text does without
        // it.
        if (outcome.exitCode <= 0) {
            return translated({ .german = QStringLiteral("%1 wurde unerwartet beendet"),
                                  .english = QStringLiteral("%1 ended unexpectedly"),
                                  .italian = QStringLiteral("%1 è terminato in modo imprevisto"),
                                  .spanish = QStringLiteral("%1 terminó de forma inesperada"),
                                  .french = QStringLiteral("%1 s'est arrêté de façon inattendue") })
                .arg(kLauncherName);
        }
        return translated({ .german = QStringLiteral("%1 meldet einen Fehler (Code %2)"),
                              .english = QStringLiteral("%1 reported an error (code %2)"),
                              .italian = QStringLiteral("%1 ha segnalato un errore (codice %2)"),
                              .spanish = QStringLiteral("%1 informó de un error (código %2)"),
                              .french = QStringLiteral("%1 a signalé une erreur (code %2)") })
            .arg(kLauncherName)
            .arg(outcome.exitCode);
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new MailResult gets no text.
    return {};
}

// A mail handed over shows nothing here, since the mail program's own window is the answer. A
// failure is shown before the function returns, so callers need not report it a second time.
MailResult SendMail(const MailMessage& message, const QString& errorMessage, const MailLauncher& launcher)
{
    const MailOutcome outcome = launcher.launch(message);
    if (outcome.result == MailResult::Sent) {
        return outcome.result;
    }
    // The reason comes without a full stop because it is set between ": " and "." here.
    const QString head = !errorMessage.isEmpty()
        ? errorMessage
        : translated({ .german = QStringLiteral("Fehler beim Senden der E-Mail"),
            .english = QStringLiteral("Error sending mail"),
            .italian = QStringLiteral("Errore durante l'invio dell'e-mail"),
            .spanish = QStringLiteral("Error al enviar el correo"),
            .french = QStringLiteral("Erreur lors de l'envoi de l'e-mail") });
    Prompter::current().messageBox(
        head + QStringLiteral(": ") + MailFailureReason(outcome) + QLatin1Char('.'), QString(), Ok,
        PromptIcon::Error);
    return outcome.result;
}

} // namespace vx
