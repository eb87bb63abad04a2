#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace vx {

// One mail handed to the desktop's mail program, which shows it in its
// compose window for the user to check and send. The mail has no sender of
// its own: the mail program sends from its default account, whoever the mail
// goes to.
struct MailMessage {
    // Addresses as typed ("anna@example.org", "Anna Berg <anna@example.org>").
    // Blanks around an address are dropped, and so are empty entries.
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject; // no subject when empty
    QStringList bodyLines; // the body, one line per entry; no body when empty
    QStringList attachments; // full paths of the files, in order

    // The body as the launcher takes it: every line followed by a line feed,
    // which the launcher turns into the mail's CR LF. A CR of our own would
    // reach the mail doubled.
    QString bodyText() const;

    // Every recipient inside one "mailto:" address, each address
    // percent-encoded as UTF-8 ("@" stays), the To addresses before the "?",
    // CC and BCC as its "cc" and "bcc" fields. Empty when there is no
    // recipient at all.
    QString mailtoAddress() const;
};

// The file name for our own copy of a picture that goes out as an attachment,
// which the recipient sees: the user's name without its extension, as the
// user wrote it as far as the way to the recipient allows, followed by
// `extension` (".jpg" for JPEG data, whatever the picture was before). Every
// run of characters the hand-over or the recipient's file system cannot carry
// becomes one "_": quotes and commas (on which a mail program's hand-over
// splits or ends its list of attachments), path separators, control and
// format characters, and ':*?<>|', which Windows refuses in a name.
// Everything else stays ("Tom & Jerry.png" -> "Tom & Jerry.jpg"). The name
// never starts with "." or "-", never ends with "." or a blank, and is never
// a Windows device name ("CON" -> "CON_"). A name already in `taken`
// (compared without regard to case, as the recipient's system may) gets
// " (2)", " (3)", ...; the name given is added to `taken`.
QString AttachmentFileName(const QString& userName, const QString& extension, QSet<QString>& taken);

// How handing over a mail ended.
enum class MailResult {
    Sent, // the mail program took the mail
    LauncherMissing, // xdg-email is not installed
    LauncherNotStarted, // xdg-email is there but could not be started
    NoMailProgram, // xdg-email found no mail program on this desktop
    AttachmentMissing, // an attachment is not an existing file given by its full path
    AttachmentUnreadable, // an attachment cannot be read
    AttachmentNameRefused, // an attachment's path holds a comma or a quotation mark
    TextTooLarge, // the mail does not fit into what one program argument can hold
    LauncherFailed, // xdg-email ended with another error, or crashed
};

struct MailOutcome {
    MailResult result = MailResult::Sent;
    QString detail; // the attachment concerned, or why the launcher failed
    int exitCode = 0; // xdg-email's exit code when it ended with one
};

// Starts the desktop's mail launcher, xdg-email (package xdg-utils), always by
// its absolute path and with an argument vector, never through a shell.
// Subject and body are arguments of their own; the recipients travel only
// inside the one encoded "mailto:" address, so no address, whatever it starts
// with, can ever be taken for an option.
class MailLauncher {
public:
    // program: the launcher's absolute path; empty when there is none.
    explicit MailLauncher(QString program = QString());

    // Looks xdg-email up along PATH now.
    static MailLauncher findOnPath();
    // The launcher for this run: looked up once and then started by that
    // path. While none is found, each call looks again, so installing
    // xdg-utils needs no restart.
    static MailLauncher desktop();

    const QString& program() const { return m_program; }
    bool isAvailable() const { return !m_program.isEmpty(); }

    // The launcher's arguments for the message: "--utf8" (our arguments are
    // always UTF-8, whatever the locale says), "--subject" and its text,
    // "--body" and its text, "--attach" and the path for each attachment,
    // and last the "mailto:" address.
    static QStringList arguments(const MailMessage& message);

    // Checks the message, starts the launcher and waits for it while the
    // windows stay alive. Reports nothing to the user.
    MailOutcome launch(const MailMessage& message) const;

private:
    QString m_program;
};

// The reason of a failed hand-over in the current language, without a final
// full stop; empty for MailResult::Sent.
QString MailFailureReason(const MailOutcome& outcome);

// Hands the message to the mail program. On failure shows an error box:
// errorMessage (the current language's "Error sending mail" when empty) + ": "
// + the reason + ".". The result tells the caller how it ended.
MailResult SendMail(const MailMessage& message, const QString& errorMessage = QString(),
    const MailLauncher& launcher = MailLauncher::desktop());

} // namespace vx
