/*
 * Exercises the FTP upload window by filling in its fields and clicking its buttons, then checks
 * the labels, lists, message boxes, settings file and the files that reach a test server. The
 * fixture prepares a fresh folder, a small work folder to upload, a window that is built but not
 * yet opened, and a prompter that records questions instead of showing them. A test may write the
 * settings file first, then opens the window so that it reads them, and then starts an upload and
 * waits in an event loop for its end signal. Results are read afterwards from the window's current
 * upload, which outlives the run. The language and the password memory are shared by the whole
 * process, so they are set before each test and reset after it.
 */
#include "composer/FTPForm.h"

#include "common/Language.h"
#include "gallery/FtpPasswords.h"
#include "platform/ScriptedPrompter.h"
#include "support/FtpTestServer.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace vx {
namespace {

// A file that cannot be opened gives the same empty string as an empty file. A check that some
// text is absent therefore also passes when nothing was saved, so pair it with a check for text
// that must be there.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Keeps the order of the list, so comparing the result with an expected list checks the number and
// the sequence of the entries as well as their texts, and first() and last() are its top and
// bottom lines.
QStringList rows(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

class FtpFormTest : public ::testing::Test {
protected:
    // The order counts: the English texts are loaded and selected before the window is built,
    // because the tests compare captions and messages word for word. A failed ASSERT here makes
    // gtest skip the test body but still run TearDown().
    void SetUp() override
    {
        m_savedLanguage = CurrentLanguage();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        SetCurrentLanguage(kEnglish);
        // No secret store in the tests: passwords live in memory only.
        FtpPasswords::install(nullptr);
        root = test::freshDir("ftpform");
        // Just the folder is made, not the file. A test that wants stored settings writes the file
        // before open(); otherwise the window starts with its defaults.
        settingsFile = root + "data/Gallery_Summer.ini";
        QDir().mkpath(root + "data");
        work = root + "Gallery Work/";
        // These two files are why the result lists below have two rows. Their content is never
        // decoded as a picture or page, so filler bytes do for the JPEG.
        test::writeFile(work + "Gallery.html", "<html></html>\n");
        test::writeFile(work + "Beach.jpg", QByteArray(3000, 'j'));
        window = std::make_unique<TFTPForm>();
    }
    void TearDown() override
    {
        // The window goes first, while the language and the prompter it works with are still in
        // place.
        window.reset();
        FtpPasswords::install(nullptr);
        SetCurrentLanguage(m_savedLanguage);
        LoadLanguageFile("/nonexistent/Language.ini");
    }

    // Nothing in SetUp() creates side.jpg, so the window has to open without its side picture too;
    // the screenshot test writes one beforehand.
    void open(bool gradient = true)
    {
        window->Execute(root + "side.jpg", settingsFile, root + "program/", work, gradient);
    }

    // Fills the window for the test server and presses the upload button;
    // returns when the upload has ended.
    bool uploadTo(const test::FtpTestServer& server, const QString& password)
    {
        // Port and user are read from the server object, not from a live connection, so this also
        // serves for a server that has been stopped.
        return uploadTo(server.port(), server.options().user, password);
    }
    // Returns true if the upload ends within 30 seconds, whether it succeeded or not; the outcome
    // has to be read from the summary. It suits input that really starts an upload: input refused
    // during the click sends no later signal, and the wait would run its full time and give false.
    bool uploadTo(int port, const QString& user, const QString& password)
    {
        window->Edit1->setText("127.0.0.1");
        window->Edit4->setText(QString::number(port));
        window->Edit2->setText(user);
        window->Edit3->setText(password);
        // The capital letter is part of the check: the expected rows name the target as
        // web/beach.jpg, so the folder is lower-cased on its way to the server just as the file
        // names are.
        window->Edit5->setText("Web");
        // Entry 1 is plain FTP and entry 0 is FTPS. Switching from 0 to 1 can bring up the warning
        // about plain FTP, so a message may be recorded before the upload starts.
        window->SecurityComboBox->setCurrentIndex(1);
        // The spy has to exist before the click. wait() then runs the event loop in which the
        // upload makes progress and returns at the next uploadFinished.
        QSignalSpy ended(window.get(), &TFTPForm::uploadFinished);
        window->UploadBtn->click();
        return ended.wait(30000);
    }

    QString root;
    QString settingsFile;
    QString work;
    std::unique_ptr<TFTPForm> window;
    // Takes the place of the real message boxes and keeps what they would have shown. It is
    // declared after the window and so would be destroyed before it, which is one more reason for
    // TearDown() to reset the window itself.
    ScriptedPrompter prompter;

private:
    QString m_savedLanguage;
};

TEST_F(FtpFormTest, ShowsTheSettingsAndMovesAnOldClearPasswordOutOfTheFile)
{
    // The [SETTINGS] section belongs to the gallery and not to this window. It is here to prove
    // that saving the FTP part leaves the rest of the file as it was.
    test::writeFile(settingsFile,
        "[SETTINGS]\nSmallPicX=80\n[FTP]\nServerDir=galerie\nhost=ftp.example.org\nport=2121\n"
        "user-ID=anna\npassword=old-Secret\nmodus=1\nsecurity=FTP\n");
    open();
    EXPECT_EQ(window->windowTitle(), "FTP");
    EXPECT_EQ(window->Edit1->text(), "ftp.example.org");
    EXPECT_EQ(window->Edit2->text(), "anna");
    EXPECT_EQ(window->Edit3->text(), "old-Secret");
    EXPECT_EQ(window->Edit3->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window->Edit4->text(), "2121");
    EXPECT_EQ(window->Edit5->text(), "galerie");
    EXPECT_EQ(window->SecurityComboBox->currentIndex(), 1);
    EXPECT_EQ(window->FTPModusComboBox->currentIndex(), 1);
    // The mode can be chosen because the stored security is plain FTP; with FTPS the same box is
    // disabled.
    EXPECT_TRUE(window->FTPModusComboBox->isEnabled());
    EXPECT_EQ(window->ProgressBar1->value(), 0);

    // Closing without an upload saves the settings; the password leaves the file.
    window->Edit5->setText("photos");
    // The changed folder shows that closing really wrote the file. Without it, the missing
    // password could not be told from a file that was rewritten some other way.
    window->close();
    const QString text = readAll(settingsFile);
    EXPECT_TRUE(text.contains("ServerDir=photos\n")) << text.toStdString();
    // The key stays in the file with an empty value, so the line is blanked and not removed.
    EXPECT_TRUE(text.contains("password=\n"));
    EXPECT_FALSE(text.contains("old-Secret"));
    EXPECT_TRUE(text.startsWith("[SETTINGS]\nSmallPicX=80\n"));

    // The password is still known for the session.
    TFTPForm again;
    again.Execute(QString(), settingsFile, root + "program/", work, false);
    EXPECT_EQ(again.Edit3->text(), "old-Secret");
    // Loading a stored plain FTP setting does not warn; the warning belongs to the user's own
    // change of the box.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(FtpFormTest, NewSettingsAreFtpsAndChoosingPlainFtpWarnsOnce)
{
    // There is no settings file at this point, so the checks that follow describe the defaults.
    open();
    EXPECT_EQ(window->SecurityComboBox->currentIndex(), 0);
    EXPECT_FALSE(window->FTPModusComboBox->isEnabled()); // FTPS runs passive
    EXPECT_EQ(window->FTPModusComboBox->currentIndex(), 0);
    EXPECT_EQ(window->FTPModusComboBox->itemText(0), "FTP-Mode: Passive (Default/Empfohlen)");
    EXPECT_EQ(window->FTPModusComboBox->itemText(1), "FTP-Mode: Active");

    window->SecurityComboBox->setCurrentIndex(1);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, TFTPForm::TextFor(TFTPForm::Text::PlainWarning, kEnglish));
    EXPECT_EQ(prompter.shown()[0].icon, PromptIcon::Warning);
    EXPECT_TRUE(window->FTPModusComboBox->isEnabled());
    window->FTPModusComboBox->setCurrentIndex(1);
    EXPECT_EQ(window->Settings.modus, 1);

    // Going back to FTPS shows passive in the box but leaves the stored mode alone. The sequence
    // is mode 1, box 0 under FTPS, then box 1 again under plain FTP, so the disabled box must not
    // write its index into the settings.
    window->SecurityComboBox->setCurrentIndex(0);
    EXPECT_EQ(window->FTPModusComboBox->currentIndex(), 0);
    EXPECT_EQ(window->Settings.modus, 1); // kept for plain FTP
    window->SecurityComboBox->setCurrentIndex(1);
    EXPECT_EQ(window->FTPModusComboBox->currentIndex(), 1);
    // Plain FTP was chosen a second time just above, yet the count is still one: the warning is
    // not repeated in the same window.
    EXPECT_EQ(prompter.shown().size(), 1u);
}

TEST_F(FtpFormTest, APortThatIsNoNumberOrAMissingPasswordStopsBeforeConnecting)
{
    open();
    window->Edit1->setText("127.0.0.1");
    // The text starts with valid digits, so a conversion that stops at the first bad character
    // would take it for port 21. The whole text has to be a number.
    window->Edit4->setText("21x");
    window->Edit3->setText("pw");
    window->UploadBtn->click();
    EXPECT_EQ(prompter.messages(),
        QStringList { TFTPForm::TextFor(TFTPForm::Text::PortInvalid, kEnglish).arg("21x") });
    // A null upload means that the click was turned down before an upload object was made.
    EXPECT_EQ(window->CurrentUpload(), nullptr);

    // Forgets the port message, so that the next comparison covers the second click alone.
    prompter.clear();
    window->Edit4->setText("21");
    window->Edit3->clear();
    window->UploadBtn->click();
    EXPECT_EQ(
        prompter.messages(), QStringList { TFTPForm::TextFor(TFTPForm::Text::PasswordMissing, kEnglish) });
    EXPECT_EQ(window->CurrentUpload(), nullptr);
    // The settings were saved although the upload did not start, so what the user typed is not
    // lost with the refusal.
    EXPECT_TRUE(readAll(settingsFile).contains("port=21\n"));
}

TEST_F(FtpFormTest, UploadShowsAResultForEveryFileAndStaysOpenWithASummary)
{
    test::FtpTestServer server(root, {});
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    open();
    ASSERT_TRUE(uploadTo(server, server.options().password));
    EXPECT_TRUE(window->isVisible());
    // The rows come in name order with the local name first and the lower-cased server name
    // second, followed by the result.
    EXPECT_EQ(rows(window->ListBox2),
        (QStringList { "copy Beach.jpg web/beach.jpg  –  OK", "copy Gallery.html web/gallery.html  –  OK" }));
    EXPECT_EQ(window->ProgressBar1->value(), 100);
    EXPECT_EQ(window->SummaryLabel->text(), "Every file was uploaded. Uploaded: 2, failed: 0, not sent: 0.");
    EXPECT_EQ(rows(window->ListBox1).first(), "Connect with 127.0.0.1");
    EXPECT_EQ(rows(window->ListBox1).last(), "Connection terminated");
    // Looks into the server's own folder, so the success shown in the window is backed by a file
    // that arrived.
    EXPECT_TRUE(QFile::exists(server.root() + "web/gallery.html"));
    // After the end the two buttons are back in their idle state, which allows another upload from
    // the same window.
    EXPECT_TRUE(window->UploadBtn->isEnabled());
    EXPECT_FALSE(window->CancelBtn->isEnabled());
    const QString saved = readAll(settingsFile);
    EXPECT_FALSE(saved.contains(server.options().password));
    EXPECT_TRUE(saved.contains("security=FTP\n"));
}

TEST_F(FtpFormTest, AWrongPasswordSaysSoAndNoFileIsCountedAsSent)
{
    test::FtpTestServer server(root, {});
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    open();
    // uploadTo() can still record the plain FTP warning after this call, which is why the checks
    // below look at the last message and not at the whole list.
    prompter.clear();
    ASSERT_TRUE(uploadTo(server, "wrong"));
    EXPECT_TRUE(window->isVisible());
    const QStringList entries = rows(window->ListBox2);
    // Both files keep a row even though none was tried, so the user sees what is missing. The loop
    // below uses entry texts that exist only if this size is right.
    ASSERT_EQ(entries.size(), 2);
    for (const QString& entry : entries) {
        EXPECT_TRUE(entry.contains("  –  not sent: ")) << entry.toStdString();
    }
    EXPECT_EQ(
        window->SummaryText(window->CurrentUpload()->summary(), kEnglish), window->SummaryLabel->text());
    // The connection was made: the message says the login was refused, with the server's own answer.
    const QString reply = window->CurrentUpload()->summary().error;
    // 530 is the FTP reply code for a login that was not accepted. The reply is taken from the
    // upload itself and then expected word for word inside the summary.
    EXPECT_TRUE(reply.startsWith("530 ")) << reply.toStdString();
    EXPECT_EQ(
        window->SummaryLabel->text(), "The server refused the login (" + reply + "). Nothing was uploaded.");
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_EQ(prompter.messages().last(), window->SummaryLabel->text());
    // Text 10028 is the one for a connection that could not be made, as the next test shows. It
    // would mislead here, where the server did answer.
    EXPECT_FALSE(prompter.messages().last().contains(LangText(10028)));
    EXPECT_EQ(rows(window->ListBox1).last(), window->SummaryLabel->text());
    EXPECT_FALSE(rows(window->ListBox1).contains(LangText(10028)));
}

TEST_F(FtpFormTest, NoServerToConnectToSaysTheConnectionCouldNotBeMade)
{
    test::FtpTestServer server(root, {});
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    server.stop(); // its port is free again: nobody answers there
    open();
    prompter.clear();
    ASSERT_TRUE(uploadTo(server, server.options().password));
    EXPECT_EQ(window->CurrentUpload()->summary().end, FtpEnd::ConnectFailed);
    ASSERT_FALSE(prompter.messages().isEmpty());
    // For a failed connection the message box joins the general text and the detailed summary with
    // a blank line, while the log below gets the general text alone. A refused login puts the
    // summary in both places.
    EXPECT_EQ(prompter.messages().last(), LangText(10028) + "\n\n" + window->SummaryLabel->text());
    // The reason in the brackets comes from the network layer and can differ between systems, so
    // the check stops at the opening bracket.
    EXPECT_TRUE(window->SummaryLabel->text().startsWith("No connection to the server ("));
    EXPECT_EQ(rows(window->ListBox1).last(), LangText(10028));
}

// Shown as a page (links, markup) rather than as the text it is.
bool shownAsPage(const QLabel* label)
{
    // AutoText is the default of a QLabel and lets Qt decide by content, so the same label could
    // show one reply as text and the next as a page. That case therefore has to be judged with the
    // current text.
    return label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// The server's answer is its own text, quoted: whatever it holds, neither the
// window nor the message box turns it into a page with a link to follow.
TEST_F(FtpFormTest, TheServersRefusalIsShownAsTheTextItIs)
{
    test::ScriptedFtpServer server(root, { "--login", "refused-as-page" });
    ASSERT_GT(server.port(), 0);
    open();
    // The program's own message boxes, read as they come up and closed.
    Prompter* const scripted = Prompter::install(nullptr);
    // A guard and not a plain call at the end, because a failed ASSERT leaves the test early and
    // the next user of the prompter would otherwise find none installed.
    const auto restore = qScopeGuard([&] { Prompter::install(scripted); });
    QStringList boxesShownAsPage;
    QStringList boxTexts;
    QList<const QMessageBox*> boxes;
    // A modal box runs an event loop of its own inside the upload's handling, and this timer keeps
    // firing in it; that is how the box can be read and closed from the same thread. The timer is
    // declared after the lists it fills, so it is destroyed before them.
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer can fire again before a rejected box is gone, so a box that was already read
        // is passed over.
        if (box && !boxes.contains(box)) {
            boxes << box;
            boxTexts << box->text();
            // QMessageBox gives its text label this object name. The label is examined and not the
            // box, since it is the label's format that decides how the text is drawn.
            if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label"); label && shownAsPage(label)) {
                boxesShownAsPage << box->text() + (label->openExternalLinks() ? " [links open]" : "");
            }
            // Ends the box's own event loop; without it the upload could not go on and uploadTo()
            // would wait in vain.
            box->reject();
        }
    });
    reader.start(0);
    ASSERT_TRUE(uploadTo(server.port(), "anna", "s3cret-Pa55"));
    reader.stop();
    EXPECT_EQ(window->CurrentUpload()->summary().end, FtpEnd::LoginFailed);
    EXPECT_TRUE(window->SummaryLabel->text().contains("Reset your password here"));
    EXPECT_FALSE(shownAsPage(window->SummaryLabel)) << window->SummaryLabel->text().toStdString();
    // Besides the warning about plain FTP, the refusal.
    EXPECT_TRUE(boxTexts.filter("Reset your password here").size() == 1) << boxTexts.join('|').toStdString();
    EXPECT_EQ(boxesShownAsPage, QStringList());
}

// The server's no is told as what it was, with its words, and no more: a
// login refused for a reason other than the password names no password, and a
// busy server that turned the client away is no connection that could not be
// made.
TEST_F(FtpFormTest, TheServersNoIsToldWithItsWordsAndNoGuess)
{
    // Each case pairs the replies played by the server with the full summary they must lead to.
    // The same sentence is then expected in the label, the last message and the last log line.
    const struct {
        const char* what;
        QStringList script;
        QString summary;
    } cases[] = {
        { "refused before the password", { "--login", "wants-tls" },
            "The server refused the login (530 Non-anonymous sessions must use encryption). Nothing was "
            "uploaded." },
        { "busy at the greeting", { "--greeting", "421 Too many connections from your address" },
            "The server turned the connection away (421 Too many connections from your address). Nothing was "
            "uploaded." },
    };
    // One window serves both cases, so the second also shows that no text of the first upload is
    // left over.
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedFtpServer server(root, c.script);
        ASSERT_GT(server.port(), 0);
        prompter.clear();
        ASSERT_TRUE(uploadTo(server.port(), "anna", "s3cret-Pa55"));
        EXPECT_EQ(window->SummaryLabel->text(), c.summary);
        EXPECT_FALSE(window->SummaryLabel->text().contains("password", Qt::CaseInsensitive));
        ASSERT_FALSE(prompter.messages().isEmpty());
        EXPECT_EQ(prompter.messages().last(), c.summary);
        EXPECT_EQ(rows(window->ListBox1).last(), c.summary);
        EXPECT_FALSE(rows(window->ListBox1).contains(LangText(10028)));
    }
}

TEST_F(FtpFormTest, CancelAndClosingWhileUploadingStopTheUploadAtOnce)
{
    test::FtpTestServer::Options slow;
    // At this pace the 4 MiB file takes 4096 / 128 = 32 seconds, long enough to stop the upload in
    // the middle.
    slow.readLimit = 128 * 1024;
    test::FtpTestServer server(root, slow);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    test::writeFile(work + "Big.jpg", QByteArray(4 * 1024 * 1024, 'b'));
    open();
    for (const bool byClosing : { false, true }) {
        SCOPED_TRACE(byClosing ? "closing" : "cancel button");
        // The fields are filled in here and not through uploadTo(), because that waits for the end
        // and this test has to act while the upload is running.
        window->Edit1->setText("127.0.0.1");
        window->Edit4->setText(QString::number(server.port()));
        window->Edit2->setText(server.options().user);
        window->Edit3->setText(server.options().password);
        window->Edit5->setText("web");
        window->SecurityComboBox->setCurrentIndex(1);
        QSignalSpy ended(window.get(), &TFTPForm::uploadFinished);
        window->UploadBtn->click();
        ASSERT_NE(window->CurrentUpload(), nullptr);
        EXPECT_TRUE(window->CancelBtn->isEnabled());
        EXPECT_FALSE(window->UploadBtn->isEnabled());
        QElapsedTimer clock;
        clock.start();
        // A file that does not exist yet has size 0, so the loop also covers the time before the
        // transfer starts. qWait() handles events meanwhile, without which the upload would stand
        // still.
        while (clock.elapsed() < 120000 && QFileInfo(server.root() + "web/big.jpg").size() < 50000) {
            QTest::qWait(20);
        }
        ASSERT_GE(QFileInfo(server.root() + "web/big.jpg").size(), 50000);
        if (byClosing) {
            window->close();
            // No events are processed between close() and this check, so closing must have stopped
            // the upload by the time it returns. The cancel button may finish later, which is why
            // the other branch waits for the signal.
            EXPECT_FALSE(window->CurrentUpload()->isRunning());
        } else {
            window->CancelBtn->click();
            ASSERT_TRUE(ended.wait(120000));
            EXPECT_EQ(window->CurrentUpload()->summary().end, FtpEnd::Cancelled);
            EXPECT_TRUE(window->SummaryLabel->text().startsWith("The upload was cancelled."));
            EXPECT_TRUE(window->UploadBtn->isEnabled());
        }
        // The rest of the big file would take half a minute at the server's
        // pace: it was cut, not waited for.
        EXPECT_LT(QFileInfo(server.root() + "web/big.jpg").size(), 4 * 1024 * 1024);
        const QList<FtpItemResult> results = window->CurrentUpload()->results();
        ASSERT_EQ(results.size(), 3); // Beach.jpg, Big.jpg, Gallery.html
        // The small file went first and was complete. The big one was cut in the middle and counts
        // as not sent instead of failed, like the last one, which was never begun.
        EXPECT_EQ(results[0].state, FtpItemState::Sent);
        EXPECT_EQ(results[1].state, FtpItemState::NotSent);
        EXPECT_EQ(results[2].state, FtpItemState::NotSent);
        // The next round polls the same server file for its size; a leftover would end that wait
        // before the new upload had sent anything.
        QFile::remove(server.root() + "web/big.jpg");
    }
}

TEST_F(FtpFormTest, CaptionsAndTextsInEveryLanguage)
{
    for (const QString& language : { kGerman, kEnglish, kItalian, kSpain, kFrance }) {
        SCOPED_TRACE(language.toStdString());
        SetCurrentLanguage(language);
        // Built after the language was switched, so its captions are those of the language under
        // test.
        TFTPForm form;
        for (const QLabel* label : { form.Label1, form.Label2, form.Label3, form.Label4, form.Label5 }) {
            EXPECT_FALSE(label->text().trimmed().isEmpty()) << label->objectName().toStdString();
        }
        EXPECT_FALSE(form.GroupBox1->title().isEmpty());
        EXPECT_FALSE(form.GroupBox2->title().isEmpty());
        EXPECT_FALSE(form.UploadBtn->text().isEmpty());
        EXPECT_FALSE(form.CancelBtn->text().isEmpty());
        EXPECT_FALSE(LangText(10028).isEmpty());
        // Walks the enumerators by number, so a new text is covered if it is placed between these
        // two and missed if it is added after the last one.
        for (int t = int(TFTPForm::Text::SecurityTls); t <= int(TFTPForm::Text::Counts); ++t) {
            const QString text = TFTPForm::TextFor(TFTPForm::Text(t), language);
            EXPECT_FALSE(text.isEmpty()) << t;
            // A text equal to the English one points to a missing translation. The word for a sent
            // file is exempt, since it may read the same in several languages.
            if (language != kEnglish && TFTPForm::Text(t) != TFTPForm::Text::Sent) {
                EXPECT_NE(text, TFTPForm::TextFor(TFTPForm::Text(t), kEnglish)) << t;
            }
        }
    }
    SetCurrentLanguage(kGerman);
    TFTPForm german;
    EXPECT_EQ(german.Label3->text(), "Passwort:");
    EXPECT_EQ(german.UploadBtn->text(), "Galerie hochladen");
}

TEST_F(FtpFormTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    // Without a target folder there is nothing to produce, so ordinary runs skip this test.
    if (dir.isEmpty()) {
        GTEST_SKIP() << "VILMORIX_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    QImage side(150, 300, QImage::Format_RGB32);
    side.fill(QColor(0x2a, 0x5d, 0x9f));
    side.save(root + "side.jpg", "JPG");
    test::FtpTestServer server(root, {});
    ASSERT_TRUE(server.ok());
    for (const QString& language : { kGerman, kEnglish }) {
        SetCurrentLanguage(language);
        // A new window for each language, because changing the language does not relabel one that
        // exists.
        window = std::make_unique<TFTPForm>();
        const QString suffix = language == kGerman ? "De" : "En";
        open();
        // These values are there for the first picture alone; uploadTo() replaces them with those
        // of the test server.
        window->Edit1->setText("ftp.example.org");
        window->Edit2->setText("anna");
        window->Edit3->setText("secret");
        window->Edit5->setText("galerie");
        EXPECT_TRUE(window->grab().save(dir + "/FTPForm" + suffix + ".png"));
        // The German round uploads with the right password and the English one with a wrong
        // password, so the two result pictures show a success and a refusal.
        ASSERT_TRUE(uploadTo(server, language == kGerman ? server.options().password : QString("wrong")));
        window->ApplyGradientColors();
        EXPECT_TRUE(window->grab().save(dir + "/FTPFormResult" + suffix + ".png"));
        window->close();
    }
}

} // namespace
} // namespace vx
