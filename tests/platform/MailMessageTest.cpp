#include "platform/MailMessage.h"

#include "common/FileFixtures.h"
#include "common/Language.h"
#include "platform/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Names of pictures people mail, with everything a name on their disk may hold.
const char* const kMailedPictures[] = { "Mum's birthday.png", "Dinner, 2024.tif", "Say \"cheese\".bmp",
    "A;B.jpg", "Straße in Zürich.jpg", "東京 (2).jpg", "Mum,s birthday.jpg", "Tom & Jerry.png",
    "$HOME `ls`; echo $((1+1)).png", "100% [final] {v2} #1 @home! ~=+^.png", "two  blanks.png",
    "back\\slash\\n.png", "line\nbreak.png", "x:y*z<1>|2?.png" };

// Puts a stand-in xdg-email, which records its argument vector, into a private
// folder first on PATH, and reads back what it was called with.
class MailLauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLanguage = vx::CurrentLanguage();
        vx::SetCurrentLanguage(vx::kEnglish);
        m_savedPath = qgetenv("PATH");
        m_folder = vx::test::freshDir("mail");
        m_bin = m_folder + "bin/";
        m_empty = m_folder + "empty/";
        QDir().mkpath(m_bin);
        QDir().mkpath(m_empty);
        ASSERT_TRUE(QFile::copy(vx::test::helperDir() + "record_args", m_bin + "xdg-email"));
        m_record = m_folder + "record.bin";
        qputenv("VX_RECORD_FILE", m_record.toUtf8());
        qunsetenv("VX_EXIT_CODE");
        qunsetenv("VX_CRASH");
        usePath(m_bin.chopped(1) + ":" + QString::fromUtf8(m_savedPath));
    }
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        qunsetenv("VX_RECORD_FILE");
        qunsetenv("VX_EXIT_CODE");
        qunsetenv("VX_CRASH");
        vx::SetCurrentLanguage(m_savedLanguage);
    }

    static void usePath(const QString& path) { qputenv("PATH", path.toUtf8()); }

    // The arguments the stand-in got (its working folder, recorded first, left out).
    QStringList recorded() const
    {
        QStringList items;
        const QList<QByteArray> parts = vx::test::readRaw(m_record).split('\0');
        for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
            items.append(QString::fromUtf8(parts[i]));
        }
        return items;
    }
    bool launcherRan() const { return QFileInfo::exists(m_record); }

    // Runs the real xdg-email up to its hook in a plain C locale and returns
    // the mailto address the hook got; null when xdg-utils is not installed.
    QString launchReal(const vx::MailMessage& message, vx::MailOutcome* outcome)
    {
        const QString real = QStringLiteral("/usr/bin/xdg-email");
        if (!QFileInfo(real).isExecutable()) {
            return {};
        }
        const QString hook = m_bin + "xdg-email-hook.sh";
        vx::test::writeRaw(hook, "#!/bin/sh\nprintf '%s' \"$1\" > \"$VX_MAILTO_FILE\"\nexit 0\n");
        EXPECT_TRUE(QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString out = m_folder + "mailto.txt";
        QFile::remove(out);
        qputenv("VX_MAILTO_FILE", out.toUtf8());
        const QByteArray savedLocale = qgetenv("LC_ALL");
        qputenv("LC_ALL", "C");
        *outcome = vx::MailLauncher(real).launch(message);
        if (savedLocale.isNull()) {
            qunsetenv("LC_ALL");
        } else {
            qputenv("LC_ALL", savedLocale);
        }
        qunsetenv("VX_MAILTO_FILE");
        const QString mailto = QString::fromUtf8(vx::test::readRaw(out));
        return mailto.isNull() ? QStringLiteral("") : mailto; // the hook never ran
    }

    QString attachment(const QString& name)
    {
        const QString path = m_folder + name;
        vx::test::writeRaw(path, "picture");
        return path;
    }

    // Our copies of kMailedPictures, under their safe names, as the message's attachments.
    void attachMailedPictures(vx::MailMessage& message)
    {
        QSet<QString> taken;
        for (const char* user : kMailedPictures) {
            message.attachments.append(
                attachment(vx::AttachmentFileName(QString::fromUtf8(user), ".jpg", taken)));
        }
    }

    QString m_folder;
    QString m_bin;
    QString m_empty;
    QString m_record;
    QByteArray m_savedPath;
    QString m_savedLanguage;
};

TEST(MailMessage, BodyLinesEachEndWithOneLineFeed)
{
    vx::MailMessage message;
    EXPECT_EQ(message.bodyText(), "");
    message.bodyLines = { "Bilder vom 17.12.2026", "", "Größe: 0,42 MB" };
    EXPECT_EQ(message.bodyText(), "Bilder vom 17.12.2026\n\nGröße: 0,42 MB\n");
}

TEST(MailMessage, RecipientsAreEncodedIntoOneMailtoAddress)
{
    struct Case {
        QStringList to, cc, bcc;
        QString expected;
    } cases[] = {
        { {}, {}, {}, "" },
        { { "", "  " }, { " " }, {}, "" },
        { { "anna@example.org" }, {}, {}, "mailto:anna@example.org" },
        { { " anna@example.org ", "", "bo@example.org" }, {}, {}, "mailto:anna@example.org,bo@example.org" },
        { {}, { "cc@example.org" }, {}, "mailto:?cc=cc@example.org" },
        { { "a@x.org" }, { "c@x.org", "d@x.org" }, { "b@x.org" },
            "mailto:a@x.org?cc=c@x.org,d@x.org&bcc=b@x.org" },
        // Characters that would end the address, start a field or split the list.
        { { "a&b?c=d#e@x.org" }, {}, {}, "mailto:a%26b%3Fc%3Dd%23e@x.org" },
        { { "a+b%c@x.org" }, {}, { "x,y@z.org" }, "mailto:a%2Bb%25c@x.org?bcc=x%2Cy@z.org" },
        { { "Anna Berg <anna@example.org>" }, {}, {}, "mailto:Anna%20Berg%20%3Canna@example.org%3E" },
        { { "jörg@bücher.de" }, {}, {}, "mailto:j%C3%B6rg@b%C3%BCcher.de" },
        { { "-oProxyCommand=x@evil.org" }, {}, {}, "mailto:-oProxyCommand%3Dx@evil.org" },
    };
    for (const Case& c : cases) {
        vx::MailMessage message;
        message.to = c.to;
        message.cc = c.cc;
        message.bcc = c.bcc;
        EXPECT_EQ(message.mailtoAddress(), c.expected) << c.to.join('|').toStdString();
    }
}

TEST(MailMessage, EmptySubjectAndBodyAreLeftOut)
{
    vx::MailMessage message;
    EXPECT_EQ(vx::MailLauncher::arguments(message), QStringList { "--utf8" });
    message.to = { "anna@example.org" };
    EXPECT_EQ(vx::MailLauncher::arguments(message), QStringList({ "--utf8", "mailto:anna@example.org" }));
    message.to.clear();
    message.subject = "-s";
    message.bodyLines = { "-n" };
    EXPECT_EQ(
        vx::MailLauncher::arguments(message), QStringList({ "--utf8", "--subject", "-s", "--body", "-n\n" }));
}

// Our copies of mailed pictures go out under the user's names, as written,
// without the characters on which a mail program's hand-over splits or ends
// its list of attachments or that the recipient's file system refuses, and
// never two under one name.
TEST(MailMessage, AttachmentNamesKeepTheUsersNameSafely)
{
    const struct {
        QString user;
        QString expected;
    } cases[] = {
        { "Strand.jpg", "Strand.jpg" },
        { "Mum's birthday.png", "Mum_s birthday.jpg" },
        { "Dinner, 2024.tif", "Dinner_ 2024.jpg" },
        { "Say \"cheese\".bmp", "Say _cheese_.jpg" },
        { "A;B.jpeg", "A;B.jpg" },
        { "Tom & Jerry.png", "Tom & Jerry.jpg" },
        { "$HOME `ls`; echo $((1+1)).png", "$HOME `ls`; echo $((1+1)).jpg" },
        { "100% [final] {v2} #1 @home! ~=+^.png", "100% [final] {v2} #1 @home! ~=+^.jpg" },
        { "x:y*z<1>|2?.png", "x_y_z_1_2_.jpg" },
        { "tab\there\nand\r\nthere.png", "tab_here_and_there.jpg" },
        { "two  blanks   here.png", "two  blanks   here.jpg" },
        // The writing direction reversed, a line separator; a no-break space stays.
        { QString("photo") + QChar(0x202E) + "gpj.exe.png", "photo_gpj.exe.jpg" },
        { QString("a") + QChar(0x2028) + "b.png", "a_b.jpg" },
        { QString("caf\u00e9") + QChar(0xA0) + "noir.png", QString("caf\u00e9") + QChar(0xA0) + "noir.jpg" },
        { "CON.png", "CON_.jpg" },
        { "lpt1.tar.png", "lpt1_.tar.jpg" },
        { "Concert.png", "Concert.jpg" },
        { "Straße in Zürich.JPG", "Straße in Zürich.jpg" },
        { QString::fromUtf8("Mu\xcc\x88nchen.png"), "München.jpg" }, // u + combining diaeresis
        { "Ζωή στο χωριό.gif", "Ζωή στο χωριό.jpg" },
        { "東京タワー.tiff", "東京タワー.jpg" },
        { "Trip (1) - day_2.jpg", "Trip (1) - day_2.jpg" },
        { "a/b\\c&d#e%f?g.png", "a_b_c&d#e%f_g.jpg" },
        { "'''x'''.png", "_x_.jpg" },
        { ".hidden.png", "hidden.jpg" },
        { "--help.png", "help.jpg" },
        { " . .png", "picture.jpg" },
        { "no extension", "no extension.jpg" },
    };
    for (const auto& c : cases) {
        QSet<QString> taken;
        EXPECT_EQ(vx::AttachmentFileName(c.user, ".jpg", taken), c.expected) << c.user.toStdString();
        EXPECT_EQ(taken.size(), 1);
    }

    // Names too long for the file system once ".jpg" and a number are added
    // are cut, never inside a character
    // (a letter beyond the first 65536 takes two UTF-16 units).
    for (const QString& letter : { QString(QChar(0xE4)), QString::fromUtf8("\xf0\xa0\x80\x80") }) {
        QSet<QString> taken;
        const QString name = vx::AttachmentFileName(letter.repeated(300) + ".png", ".jpg", taken);
        EXPECT_LE(name.toUtf8().size() + 5, 255);
        EXPECT_TRUE(name.endsWith(letter.repeated(4) + ".jpg"));
        EXPECT_TRUE(QString(name).chopped(4).isValidUtf16());
    }

    // Names that meet, also in another letter case, stay apart.
    QSet<QString> taken;
    QStringList given;
    for (const char* user : { "Beach.png", "beach.jpg", "Beach.tif", "Mum's.jpg", "Mum,s.jpg" }) {
        given.append(vx::AttachmentFileName(QString::fromUtf8(user), ".jpg", taken));
    }
    EXPECT_EQ(
        given, QStringList({ "Beach.jpg", "beach (2).jpg", "Beach (3).jpg", "Mum_s.jpg", "Mum_s (2).jpg" }));
}

TEST_F(MailLauncherTest, LauncherReceivesExactlyTheExpectedVector)
{
    const QString first = attachment("Strand am Meer.jpg");
    const QString second = attachment("Brücke_jpeg_ff.jpg");
    const QString third = attachment("-rf.jpg");

    vx::MailMessage message;
    message.to = { " Anna Berg <anna@example.org>", "Müller Jörg <jörg@bücher.de>", "-oQ=/tmp/x@evil.org" };
    message.cc = { "Berg, Anna <anna@example.org>" };
    message.subject = "Bilder vom 17.12.2026";
    message.bodyLines = { "Bilder vom 17.12.2026", " ", "Größe: 0,42 MB" };
    message.attachments = { first, second, third };

    const vx::MailLauncher launcher = vx::MailLauncher::findOnPath();
    EXPECT_EQ(launcher.program(), m_bin + "xdg-email");
    vx::ScriptedPrompter prompter;
    EXPECT_EQ(vx::SendMail(message, QString(), launcher), vx::MailResult::Sent);
    EXPECT_TRUE(prompter.messages().isEmpty());

    const QStringList expected { "--utf8", "--subject", "Bilder vom 17.12.2026", "--body",
        "Bilder vom 17.12.2026\n \nGröße: 0,42 MB\n", "--attach", first, "--attach", second, "--attach",
        third,
        "mailto:Anna%20Berg%20%3Canna@example.org%3E,M%C3%BCller%20J%C3%B6rg%20%3Cj%C3%B6rg@b%C3%BCcher.de%"
        "3E,"
        "-oQ%3D%2Ftmp%2Fx@evil.org?cc=Berg%2C%20Anna%20%3Canna@example.org%3E" };
    EXPECT_EQ(recorded(), expected);
}

// The real xdg-email, stopped at its hook (a script on PATH that gets the
// final mailto address in place of a mail program): in a plain C locale the
// recipients, the UTF-8 subject, the body's line breaks and the attachment
// arrive intact and exactly once.
TEST_F(MailLauncherTest, RealLauncherBuildsTheExpectedAddress)
{
    vx::MailMessage message;
    message.to = { "Anna Berg <anna@example.org>", "-oQ=x@evil.org" };
    message.bcc = { "bo@example.org" };
    message.subject = "Größe";
    message.bodyLines = { "Hallo", "1,2 MB" };
    message.attachments = { attachment("Strand.jpg") };
    vx::MailOutcome outcome;
    const QString mailto = launchReal(message, &outcome);
    if (mailto.isNull()) {
        GTEST_SKIP() << "xdg-utils is not installed";
    }
    EXPECT_EQ(outcome.result, vx::MailResult::Sent);
    EXPECT_EQ(mailto,
        "mailto:Anna%20Berg%20%3Canna@example.org%3E,-oQ%3Dx@evil.org?bcc=bo@example.org"
        "&subject=Gr%C3%B6%C3%9Fe&body=Hallo%0D%0A1%2C2%20MB&attach="
            + m_folder + "Strand.jpg");
}

// The names our mailed copies get pass the real launcher: each arrives as one
// attachment naming the file.
TEST_F(MailLauncherTest, RealLauncherTakesTheSafeAttachmentNames)
{
    vx::MailMessage message;
    message.to = { "anna@example.org" };
    attachMailedPictures(message);
    vx::MailOutcome outcome;
    const QString mailto = launchReal(message, &outcome);
    if (mailto.isNull()) {
        GTEST_SKIP() << "xdg-utils is not installed";
    }
    EXPECT_EQ(outcome.result, vx::MailResult::Sent);
    QStringList attached;
    for (const QString& field : mailto.section('?', 1).split('&')) {
        if (field.startsWith("attach=")) {
            attached.append(QUrl::fromPercentEncoding(field.mid(7).toUtf8()));
        }
    }
    EXPECT_EQ(attached, message.attachments);
}

// Sets environment variables (null: unsets them) for its lifetime.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::pair<const char*, QByteArray>>& values)
    {
        for (const auto& [name, value] : values) {
            m_saved.emplace_back(name, qgetenv(name));
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
    }

private:
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

// The real xdg-email on a desktop whose mail program is Thunderbird (a
// stand-in that records what it gets): there the attachments travel as one
// quoted, comma-separated list, decoded by xdg-email's shell. Every safe
// name arrives whole, as the file it names.
TEST_F(MailLauncherTest, RealLauncherHandsTheSafeNamesWholeToAMailProgramTakingAList)
{
    const QString real = QStringLiteral("/usr/bin/xdg-email");
    if (!QFileInfo(real).isExecutable()) {
        GTEST_SKIP() << "xdg-utils is not installed";
    }
    ASSERT_TRUE(QFile::copy(vx::test::helperDir() + "record_args", m_bin + "thunderbird"));
    const QString data = m_folder + "data/";
    const QString config = m_folder + "config/";
    QDir().mkpath(data + "applications");
    QDir().mkpath(config);
    vx::test::writeRaw(data + "applications/thunderbird.desktop",
        ("[Desktop Entry]\nType=Application\nName=Thunderbird\nExec=" + m_bin
            + "thunderbird %u\nMimeType=x-scheme-handler/mailto;\n")
            .toUtf8());
    vx::test::writeRaw(
        config + "mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=thunderbird.desktop\n");

    vx::MailMessage message;
    message.to = { "anna@example.org" };
    attachMailedPictures(message);
    vx::MailOutcome outcome;
    {
        // A desktop xdg-email knows nothing about, with Thunderbird as its mail program.
        const ScopedEnvironment desktop({ { "HOME", m_folder.toUtf8() }, { "XDG_DATA_HOME", data.toUtf8() },
            { "XDG_DATA_DIRS", data.toUtf8() }, { "XDG_CONFIG_HOME", config.toUtf8() },
            { "XDG_CONFIG_DIRS", config.toUtf8() }, { "LC_ALL", "C" }, { "XDG_CURRENT_DESKTOP", {} },
            { "DESKTOP_SESSION", {} }, { "KDE_FULL_SESSION", {} }, { "GNOME_DESKTOP_SESSION_ID", {} },
            { "MATE_DESKTOP_SESSION_ID", {} }, { "LXQT_SESSION_CONFIG", {} }, { "MAILER", {} },
            { "DISPLAY", {} }, { "DBUS_SESSION_BUS_ADDRESS", {} } });
        outcome = vx::MailLauncher(real).launch(message);
    }
    ASSERT_EQ(outcome.result, vx::MailResult::Sent) << outcome.detail.toStdString();
    const QStringList got = recorded();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], "-compose");
    const QString marker = "attachment='";
    const qsizetype at = got[1].indexOf(marker);
    ASSERT_GE(at, 0) << got[1].toStdString();
    ASSERT_TRUE(got[1].endsWith('\''));
    const QStringList attached = got[1].mid(at + marker.size()).chopped(1).split(',');
    EXPECT_EQ(attached, message.attachments);
}

TEST_F(MailLauncherTest, LauncherIsFoundOnceAndRunByItsPath)
{
    const vx::MailLauncher found = vx::MailLauncher::findOnPath();
    const vx::MailLauncher desktop = vx::MailLauncher::desktop();
    EXPECT_EQ(desktop.program(), m_bin + "xdg-email");

    usePath(m_empty);
    EXPECT_FALSE(vx::MailLauncher::findOnPath().isAvailable());
    EXPECT_EQ(vx::MailLauncher::desktop().program(), desktop.program());

    vx::MailMessage message;
    message.to = { "anna@example.org" };
    EXPECT_EQ(found.launch(message).result, vx::MailResult::Sent);
    EXPECT_EQ(recorded(), QStringList({ "--utf8", "mailto:anna@example.org" }));
}

TEST_F(MailLauncherTest, MissingLauncherIsReportedClearlyAndNotAsACancel)
{
    usePath(m_empty);
    const vx::MailLauncher launcher = vx::MailLauncher::findOnPath();
    EXPECT_FALSE(launcher.isAvailable());

    vx::MailMessage message;
    message.to = { "anna@example.org" };
    struct Case {
        QString language;
        QString head;
        QString expected;
    } cases[] = {
        { vx::kEnglish, "",
            "Error sending mail: No program for handing over e-mails is installed (xdg-email of the package "
            "xdg-utils)." },
        { vx::kGerman, "Fehler beim Mailversand",
            "Fehler beim Mailversand: Es ist kein Programm zum Übergeben von E-Mails installiert (xdg-email "
            "aus "
            "dem Paket xdg-utils)." },
    };
    for (const Case& c : cases) {
        vx::SetCurrentLanguage(c.language);
        vx::ScriptedPrompter prompter;
        EXPECT_EQ(vx::SendMail(message, c.head, launcher), vx::MailResult::LauncherMissing);
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].text, c.expected);
        EXPECT_EQ(prompter.shown()[0].icon, vx::PromptIcon::Error);
    }
}

TEST_F(MailLauncherTest, FailingLauncherReportsItsOwnError)
{
    const vx::MailLauncher launcher = vx::MailLauncher::findOnPath();
    vx::MailMessage message;
    message.to = { "anna@example.org" };
    message.attachments = { attachment("a.jpg") };
    struct Case {
        const char* exitCode; // nullptr: the launcher crashes
        vx::MailResult result;
        QString text;
    } cases[] = {
        { "1", vx::MailResult::LauncherFailed, "Error sending mail: xdg-email reported an error (code 1)." },
        { "2", vx::MailResult::AttachmentMissing,
            "Error sending mail: An attachment does not exist (xdg-email, code 2)." },
        { "3", vx::MailResult::NoMailProgram,
            "Error sending mail: No e-mail program is set up on this desktop (xdg-email, code 3)." },
        { "4", vx::MailResult::LauncherFailed, "Error sending mail: xdg-email reported an error (code 4)." },
        { "5", vx::MailResult::AttachmentUnreadable,
            "Error sending mail: An attachment cannot be read (xdg-email, code 5)." },
        { "77", vx::MailResult::LauncherFailed,
            "Error sending mail: xdg-email reported an error (code 77)." },
        { nullptr, vx::MailResult::LauncherFailed, "Error sending mail: xdg-email ended unexpectedly." },
    };
    for (const Case& c : cases) {
        if (c.exitCode) {
            qputenv("VX_EXIT_CODE", c.exitCode);
            qunsetenv("VX_CRASH");
        } else {
            qunsetenv("VX_EXIT_CODE");
            qputenv("VX_CRASH", "1");
        }
        QFile::remove(m_record);
        vx::ScriptedPrompter prompter;
        EXPECT_EQ(vx::SendMail(message, QString(), launcher), c.result) << c.text.toStdString();
        EXPECT_TRUE(launcherRan());
        EXPECT_EQ(prompter.messages(), QStringList { c.text });
        EXPECT_FALSE(prompter.messages().join(' ').contains("cancel", Qt::CaseInsensitive));
    }
}

TEST_F(MailLauncherTest, AttachmentsTheLauncherCannotTakeStopBeforeItStarts)
{
    const vx::MailLauncher launcher = vx::MailLauncher::findOnPath();
    const QString good = attachment("good.jpg");
    const QString comma = attachment("Strand, Meer.jpg");
    const QString quote = attachment("Anna's.jpg");
    const QString doubleQuote = attachment("\"x\".jpg");
    struct Case {
        QString path;
        vx::MailResult result;
        QString text;
    } cases[] = {
        { m_folder + "gone.jpg", vx::MailResult::AttachmentMissing,
            "Error sending mail: The attachment does not exist: " + m_folder + "gone.jpg." },
        { "good.jpg", vx::MailResult::AttachmentMissing,
            "Error sending mail: The attachment does not exist: good.jpg." },
        { m_folder, vx::MailResult::AttachmentMissing,
            "Error sending mail: The attachment does not exist: " + m_folder + "." },
        { comma, vx::MailResult::AttachmentNameRefused,
            "Error sending mail: The e-mail program cannot take an attachment whose path contains a comma or "
            "a "
            "quotation mark: "
                + comma + "." },
        { quote, vx::MailResult::AttachmentNameRefused,
            "Error sending mail: The e-mail program cannot take an attachment whose path contains a comma or "
            "a "
            "quotation mark: "
                + quote + "." },
        { doubleQuote, vx::MailResult::AttachmentNameRefused,
            "Error sending mail: The e-mail program cannot take an attachment whose path contains a comma or "
            "a "
            "quotation mark: "
                + doubleQuote + "." },
    };
    for (const Case& c : cases) {
        vx::MailMessage message;
        message.to = { "anna@example.org" };
        message.attachments = { good, c.path };
        vx::ScriptedPrompter prompter;
        EXPECT_EQ(vx::SendMail(message, QString(), launcher), c.result) << c.path.toStdString();
        EXPECT_EQ(prompter.messages(), QStringList { c.text });
        EXPECT_FALSE(launcherRan());
    }
}

TEST_F(MailLauncherTest, TextTooLongForOneArgumentIsRefused)
{
    const vx::MailLauncher launcher = vx::MailLauncher::findOnPath();
    vx::MailMessage message;
    message.to = { "anna@example.org" };
    // Every "ä" takes six bytes once encoded: 30 000 of them pass 128 KiB.
    message.bodyLines = { QString(30000, QChar(0xE4)) };
    vx::ScriptedPrompter prompter;
    EXPECT_EQ(vx::SendMail(message, QString(), launcher), vx::MailResult::TextTooLarge);
    EXPECT_EQ(prompter.messages(),
        QStringList { "Error sending mail: The text of the e-mail is too long for the e-mail program." });
    EXPECT_FALSE(launcherRan());

    message.bodyLines = { QString(10000, QChar(0xE4)) };
    EXPECT_EQ(launcher.launch(message).result, vx::MailResult::Sent);
    EXPECT_TRUE(launcherRan());
}

} // namespace
