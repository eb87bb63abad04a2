/*
 * Checks the FTP upload from the choice of transfer type up to whole runs against real local
 * servers. The first tests call single functions without a network. The fixture then writes a
 * small work folder, starts a server, builds the list of entries from the folder and hands both to
 * an upload. What the upload reports (summary, result of each file, callbacks) is compared with
 * what the server saw: the files it stored and the commands in its log. A slow server lets two
 * tests step in while a file is still on its way, and the last test adds TLS with a certificate
 * made on the spot.
 */
#include "gallery/FtpUpload.h"

#include "gallery/CurlCompletion.h"

#include "support/FtpTestServer.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"
#include "support/WaitForState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace vx {
namespace {

using test::FtpTestServer;

// A file that cannot be opened gives an empty array, so comparing it with expected content that is
// not empty fails instead of passing unnoticed.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that a text transfer would change: a binary file must arrive as it is.
QByteArray binaryBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        // The step of 7 shares no factor with 256, so any 256 bytes in a row hold each value once.
        // Index 0 gives 13 (a carriage return), index 35 gives 258 % 256 = 2, and index 219 gives
        // 1546 % 256 = 10 (a line feed). Line ends are what an ASCII transfer rewrites, so such a
        // transfer would show.
        bytes[i] = char((i * 7 + 13) % 256);
    }
    return bytes;
}

TEST(FtpTransferType, TextFilesOfAWebSiteGoAsAsciiEverythingElseBinary)
{
    // The two entries with a dot in a folder name show that only the file's own name decides:
    // "/work/Dir.jpg/notes.txt" is text in spite of ".jpg", and "/work/site.html/README" is binary
    // because the name after the last slash has no ending.
    const struct {
        const char* name;
        FtpTransferType type;
    } cases[] = {
        { "gallery.html", FtpTransferType::Ascii },
        { "layout.css", FtpTransferType::Ascii },
        { "fadebrindelux.js", FtpTransferType::Ascii },
        { "/work/Dir.jpg/notes.txt", FtpTransferType::Ascii },
        { "a.shtm", FtpTransferType::Ascii },
        { "data.csv", FtpTransferType::Ascii },
        { "page.htm", FtpTransferType::Ascii },
        { "script.pl", FtpTransferType::Ascii },
        { "photo.jpg", FtpTransferType::Binary },
        { "next.gif", FtpTransferType::Binary },
        { "x.png", FtpTransferType::Binary },
        { "GALLERY.HTML", FtpTransferType::Binary }, // the comparison is exact
        { "/work/site.html/README", FtpTransferType::Binary },
        { "archive.tar.gz", FtpTransferType::Binary },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FtpTransferTypeFor(c.name), c.type) << c.name;
    }
}

// A transfer is done only through the completion libcurl posts for its own
// handle; without one it has failed, whatever else the messages hold.
TEST(FtpTransferCompletion, OnlyTheHandlesOwnCompletionCounts)
{
    // The two handles serve only as identities to compare; no transfer is ever started on them.
    CURL* own = curl_easy_init();
    CURL* other = curl_easy_init();
    auto done = [](CURL* handle, CURLcode result) {
        CURLMsg message {};
        message.msg = CURLMSG_DONE;
        message.easy_handle = handle;
        message.data.result = result;
        return message;
    };
    // This message carries the right handle but the wrong kind, so a check of the handle alone
    // would wrongly take its zeroed result, which equals CURLE_OK, for a success.
    CURLMsg notDone {};
    notDone.msg = CURLMSG_NONE;
    notDone.easy_handle = own;
    // An expected std::nullopt stands for "no completion found", which is different from a
    // completion that holds an error code.
    const struct {
        const char* what;
        std::vector<CURLMsg> messages;
        std::optional<CURLcode> expected;
    } cases[] = {
        { "no message at all", {}, std::nullopt },
        { "only another transfer ended", { done(other, CURLE_OK) }, std::nullopt },
        { "a message that is no completion", { notDone }, std::nullopt },
        { "sent", { done(own, CURLE_OK) }, CURLE_OK },
        { "refused", { done(own, CURLE_UPLOAD_FAILED) }, CURLE_UPLOAD_FAILED },
        { "own failure after another's success",
            { done(other, CURLE_OK), done(own, CURLE_REMOTE_ACCESS_DENIED) }, CURLE_REMOTE_ACCESS_DENIED },
        { "own success after another's failure", { done(other, CURLE_SEND_ERROR), done(own, CURLE_OK) },
            CURLE_OK },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t next = 0;
        // The lambda plays the part of curl_multi_info_read: it hands out one message per call and
        // null once they are used up. A null leaves next unchanged, so next ends as the number of
        // messages taken. With another handle's completion first and the own one second it must
        // reach 2, which means the search goes on past the foreign message.
        const std::optional<CURLcode> result = TransferCompletion(own,
            [&]() -> const CURLMsg* { return next < c.messages.size() ? &c.messages[next++] : nullptr; });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(next, c.messages.size()) << "every message is taken";
    }
    curl_easy_cleanup(own);
    curl_easy_cleanup(other);
}

TEST(FtpUploadList, TypedEntriesWithTheRemoteNameLowerCasedAndTheLocalPathKept)
{
    // A folder with capitals and a "|" in its path: a Linux path holds neither
    // "\" nor ":", and lower-casing it would name files that do not exist.
    const QString folder = test::freshDir("Upload|List") + "Work Gallery/";
    test::writeFile(folder + "Gallery.html");
    test::writeFile(folder + "Beach|Day.jpg");
    // This file must not appear in the list, which is why two entries are expected below although
    // three files are written.
    test::writeFile(folder + ".hidden");

    // A server folder of blanks counts as none and must not leave a leading slash: "  " gives
    // "gallery.html". Blanks around a real name are cut and its capitals lowered, so " Web/Photos
    // " gives "web/photos/gallery.html".
    const struct {
        QString serverDir;
        QStringList remote;
    } cases[] = {
        { "galerie", { "galerie/beach|day.jpg", "galerie/gallery.html" } },
        { "  ", { "beach|day.jpg", "gallery.html" } },
        { "", { "beach|day.jpg", "gallery.html" } },
        { " Web/Photos ", { "web/photos/beach|day.jpg", "web/photos/gallery.html" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverDir.toStdString());
        const QList<FtpCommand> list = BuildUploadList(folder, c.serverDir);
        // The size is checked with ASSERT because the loop below indexes the list; a shorter list
        // would be read past its end.
        ASSERT_EQ(list.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(list[i].operation, FtpOperation::Upload);
            EXPECT_EQ(list[i].remoteName, c.remote[i]);
            EXPECT_TRUE(QFile::exists(list[i].localPath)) << list[i].localPath.toStdString();
        }
        EXPECT_EQ(list[0].localPath, folder + "Beach|Day.jpg");
    }
}

// Gives each test a fresh folder with three files to upload, and the helpers to start a server and
// describe it to the client. The names mix capitals and small letters, and the contents mix text
// and binary, so that renaming and transfer type both show in the results.
class FtpUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = test::freshDir("ftp");
        work = root + "Work/";
        test::writeFile(work + "Gallery.html", "<html>\n<body>Beach</body>\n</html>\n");
        test::writeFile(work + "Beach_Thumb.JPG", binaryBytes(5000));
        test::writeFile(work + "layout.css", "body { color:#000000; }\n");
    }

    std::unique_ptr<FtpTestServer> startServer(const FtpTestServer::Options& options = {})
    {
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns the server. A failed start is therefore only noted, and the calling test must
        // stop itself with ASSERT_TRUE(server->ok()).
        auto server = std::make_unique<FtpTestServer>(root, options);
        EXPECT_TRUE(server->ok()) << server->error().toStdString();
        return server;
    }

    // Takes port, user and password from the running server, so a test changes only the one field
    // it is about. The two limits of 10 seconds also set how long a test with a dead server may
    // last.
    FtpServer access(const FtpTestServer& server) const
    {
        FtpServer s;
        s.host = "127.0.0.1";
        s.port = server.port();
        s.user = server.options().user;
        s.password = server.options().password;
        s.security = FtpSecurity::Plain;
        s.connectTimeoutSeconds = 10;
        s.stallTimeoutSeconds = 10;
        return s;
    }

    // For a scripted server, which takes any user name and password.
    static FtpServer scriptedAccess(int port)
    {
        FtpServer s;
        s.host = "127.0.0.1";
        s.port = port;
        s.user = "anna";
        s.password = "s3cret-Pa55";
        s.security = FtpSecurity::Plain;
        s.connectTimeoutSeconds = 10;
        s.stallTimeoutSeconds = 10;
        return s;
    }

    // The work folder uploaded to a scripted server that answers as script
    // tells: the upload's summary, each file's result and the server's log.
    struct ScriptedUpload {
        FtpSummary summary;
        QList<FtpItemResult> results;
        QString log;
    };
    ScriptedUpload uploadToScripted(const QStringList& script) const
    {
        // The server lives only as long as this call. Its log has to be copied before the return,
        // because the object is gone afterwards.
        test::ScriptedFtpServer server(root, script);
        EXPECT_GT(server.port(), 0) << "the scripted server did not start";
        // With an empty server folder the files are stored under their bare lower-case names,
        // which is how the tests look for them in the log.
        FtpUpload upload(scriptedAccess(server.port()), BuildUploadList(work, ""));
        ScriptedUpload done;
        // Run() returns only when the upload has ended, so the results and the log read next
        // belong to the complete run.
        done.summary = upload.Run();
        done.results = upload.results();
        done.log = server.log();
        return done;
    }

    // The TYPE the server was set to before each STOR, by stored name.
    static QMap<QString, QString> typesBeforeStore(const QString& log)
    {
        // The type is a setting of the session that holds until the next TYPE, so it is carried
        // from line to line. After "<- TYPE I" and "<- STOR beach_thumb.jpg" the map holds "I" for
        // that name, and a further STOR without a new TYPE would get "I" as well. For a name
        // stored twice the last type counts, and a name never stored gives an empty string on
        // lookup, which matches neither "A" nor "I".
        QMap<QString, QString> types;
        QString type = "A"; // the protocol's initial type
        const QRegularExpression typeLine(R"(<- TYPE (\w))");
        const QRegularExpression storeLine(R"(<- STOR (\S+))");
        for (const QString& line : log.split('\n')) {
            if (const auto m = typeLine.match(line); m.hasMatch()) {
                type = m.captured(1);
            } else if (const auto s = storeLine.match(line); s.hasMatch()) {
                types[s.captured(1)] = type;
            }
        }
        return types;
    }

    // Both paths end with a slash, since file names are appended to them directly.
    QString root;
    QString work;
};

TEST_F(FtpUploadTest, PassiveAndActiveModeStoreEveryFileUnderItsLowerCaseNameWithItsType)
{
    // Each mode gets its own server and with it its own log. Otherwise the commands of the passive
    // round would spoil the check that the active round sends none of them.
    for (const bool active : { false, true }) {
        SCOPED_TRACE(active ? "active" : "passive");
        auto server = startServer();
        ASSERT_TRUE(server->ok());
        FtpServer s = access(*server);
        s.activeMode = active;
        FtpUpload upload(s, BuildUploadList(work, "galerie"));
        QStringList statuses;
        QList<int> progress;
        // The callbacks are set before Run() and write to local lists by reference, so the lists
        // must outlive the run.
        upload.callbacks.status = [&](const QString& text) { statuses << text; };
        upload.callbacks.progress = [&](int percent) { progress << percent; };
        const FtpSummary summary = upload.Run();

        EXPECT_EQ(summary.end, FtpEnd::Completed) << summary.error.toStdString();
        EXPECT_EQ(summary.sent, 3);
        // One value is expected for each of the three files, rounded and not cut off: 1 of 3 is
        // 33.3 and gives 33, 2 of 3 is 66.7 and gives 67.
        EXPECT_EQ(progress, (QList<int> { 33, 67, 100 }));
        // Comparing inside EXPECT_TRUE keeps two arrays of 5000 bytes out of the message when the
        // test fails.
        EXPECT_TRUE(fileBytes(server->root() + "galerie/beach_thumb.jpg") == binaryBytes(5000));
        EXPECT_TRUE(QFile::exists(server->root() + "galerie/gallery.html"));
        EXPECT_TRUE(QFile::exists(server->root() + "galerie/layout.css"));
        EXPECT_FALSE(QFile::exists(server->root() + "galerie/Gallery.html"));

        const QString log = server->log();
        const auto types = typesBeforeStore(log);
        // "A" is the protocol's ASCII type and "I" its image type, which sends the bytes
        // unchanged.
        EXPECT_EQ(types.value("gallery.html"), "A");
        EXPECT_EQ(types.value("layout.css"), "A");
        EXPECT_EQ(types.value("beach_thumb.jpg"), "I");
        // The client may use the extended command or the older one for the same purpose, so either
        // is accepted. What matters is that no command of the opposite mode appears.
        if (active) {
            EXPECT_TRUE(log.contains("<- EPRT") || log.contains("<- PORT")) << log.toStdString();
            EXPECT_FALSE(log.contains("<- EPSV") || log.contains("<- PASV"));
        } else {
            EXPECT_TRUE(log.contains("<- EPSV") || log.contains("<- PASV")) << log.toStdString();
            EXPECT_FALSE(log.contains("<- EPRT") || log.contains("<- PORT "));
        }
        // The whole list is compared, so a missing, repeated or reordered status fails too.
        EXPECT_EQ(statuses,
            (QStringList { "Connect with 127.0.0.1", "Connected", "Transfer started", "Transfer completed",
                "Connection will be terminated", "Connection terminated" }));
    }
}

TEST_F(FtpUploadTest, WrongPasswordStopsBeforeTheFirstFileAndEveryEntryIsNotSent)
{
    auto server = startServer();
    ASSERT_TRUE(server->ok());
    FtpServer s = access(*server);
    s.password = "wrong";
    FtpUpload upload(s, BuildUploadList(work, ""));
    QList<int> reported;
    // The item callback is expected for every entry in list order, also for files that were never
    // tried.
    upload.callbacks.item = [&](int index, const FtpItemResult&) { reported << index; };
    const FtpSummary summary = upload.Run();
    EXPECT_EQ(summary.end, FtpEnd::LoginFailed);
    // The server's own answer, as it sent it.
    EXPECT_TRUE(summary.error.startsWith("530 ")) << summary.error.toStdString();
    // The server writes its log line after sending the answer.
    EXPECT_TRUE(test::processEventsUntil([&] { return server->log().contains("-> " + summary.error); }))
        << server->log().toStdString();
    EXPECT_EQ(summary.sent, 0);
    EXPECT_EQ(summary.notSent, 3);
    EXPECT_EQ(reported, (QList<int> { 0, 1, 2 }));
    for (const FtpItemResult& r : upload.results()) {
        EXPECT_EQ(r.state, FtpItemState::NotSent);
        EXPECT_FALSE(r.message.isEmpty());
    }
    // The counts come from the client; the missing STOR shows from the server's side that no file
    // was begun.
    EXPECT_FALSE(server->log().contains("<- STOR"));
}

TEST_F(FtpUploadTest, AFileTheServerRefusesFailsAloneAndTheOthersGoOn)
{
    auto server = startServer();
    ASSERT_TRUE(server->ok());
    // "blocked" is a file on the server, so no folder of that name can be made.
    test::writeFile(server->root() + "blocked", "x");
    // The entries are written by hand because a list built from the folder would not name a file
    // that is absent. The first fails at the server and the second on the local disk. The good one
    // comes last, so it can arrive only if the run goes on after both kinds of failure.
    const QList<FtpCommand> commands = {
        { FtpOperation::Upload, work + "Gallery.html", "blocked/gallery.html" },
        { FtpOperation::Upload, work + "Missing.jpg", "missing.jpg" },
        { FtpOperation::Upload, work + "Beach_Thumb.JPG", "beach_thumb.jpg" },
    };
    FtpUpload upload(access(*server), commands);
    const FtpSummary summary = upload.Run();
    EXPECT_EQ(summary.end, FtpEnd::PartlyFailed) << summary.error.toStdString();
    const QList<FtpItemResult> results = upload.results();
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].state, FtpItemState::Failed);
    EXPECT_FALSE(results[0].message.isEmpty());
    EXPECT_EQ(results[1].state, FtpItemState::Failed);
    EXPECT_EQ(results[2].state, FtpItemState::Sent);
    EXPECT_EQ(summary.sent, 1);
    EXPECT_EQ(summary.failed, 2);
    EXPECT_TRUE(fileBytes(server->root() + "beach_thumb.jpg") == binaryBytes(5000));
}

// A file counts as sent only when the server confirmed it: a server that takes
// every byte and then reports an error, or hangs up instead of confirming,
// leaves each file failed and none sent.
TEST_F(FtpUploadTest, AFileTheServerDoesNotConfirmAfterItsDataIsNotSent)
{
    for (const char* ending : { "fails-at-end", "disconnects" }) {
        SCOPED_TRACE(ending);
        // The "--store" option sets how the scripted server behaves once it has taken a file's
        // data.
        const ScriptedUpload run = uploadToScripted({ "--store", ending });
        EXPECT_EQ(run.summary.sent, 0) << run.log.toStdString();
        // Failed rather than NotSent is expected for each file, also when the server hangs up. The
        // run must therefore connect again after a lost connection and try the next file, as long
        // as the server still accepts it.
        for (const FtpItemResult& r : run.results) {
            EXPECT_EQ(r.state, FtpItemState::Failed) << r.message.toStdString();
        }
        // Each file did reach the server in full before its end went wrong.
        EXPECT_TRUE(run.log.contains("stored beach_thumb.jpg 5000")) << run.log.toStdString();
    }
}

// A server that turns the client away names the reason itself; the reason of
// the stop is the server's answer, not a guess of the client. A busy server
// ("421", at the greeting or at the password) is no refused password and no
// time-out.
TEST_F(FtpUploadTest, AServerThatTurnsTheClientAwayIsQuotedNotGuessedAt)
{
    // The first case turns the client away before any login, the second in the middle of it. In
    // both the code 421 says that the service is not available, which is no verdict on the
    // password.
    const struct {
        const char* what;
        QStringList script;
        QString answer;
    } cases[] = {
        { "busy at the greeting", { "--greeting", "421 Too many connections from your address" },
            "421 Too many connections from your address" },
        { "busy at the password", { "--login", "busy-at-pass" },
            "421 Too many users logged in, try again later" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FtpSummary summary = uploadToScripted(c.script).summary;
        EXPECT_NE(summary.end, FtpEnd::LoginFailed);
        EXPECT_EQ(summary.notSent, 3);
        EXPECT_TRUE(summary.error.contains(c.answer)) << summary.error.toStdString();
        EXPECT_FALSE(summary.error.contains("Timeout", Qt::CaseInsensitive)) << summary.error.toStdString();
    }
}

// A refusal told over several lines keeps its first line, where servers say
// what went wrong; the last line is often only a closing word.
TEST_F(FtpUploadTest, ARefusalOverSeveralLinesKeepsWhatWentWrong)
{
    const FtpSummary summary = uploadToScripted({ "--login", "refused-multi" }).summary;
    EXPECT_EQ(summary.end, FtpEnd::LoginFailed);
    EXPECT_TRUE(summary.error.contains("Login incorrect")) << summary.error.toStdString();
}

// An answer over several lines is quoted whole, on one line: the code once,
// blank lines left out, lines that end without a stop kept apart.
TEST_F(FtpUploadTest, AnAnswerOverSeveralLinesIsQuotedWholeOnOneLine)
{
    // The parts are joined by how each one ends. "Server busy" has no full stop and is followed by
    // "; ", while "Closing now." has one and is followed by a single space. The code is dropped
    // from every line but the first, so "421-" becomes blank and disappears, and the indent before
    // "maintenance" is trimmed.
    const struct {
        const char* what;
        QStringList script;
        FtpEnd end;
        QString error;
    } cases[] = {
        { "refused login, every line numbered", { "--login", "refused-multi" }, FtpEnd::LoginFailed,
            "530 Login incorrect. Too many failed logins lock the account. Bye" },
        { "busy greeting, a line without the code",
            { "--greeting", "421-Server busy\r\n   maintenance until 14:00\r\n421 Bye" }, FtpEnd::TurnedAway,
            "421 Server busy; maintenance until 14:00; Bye" },
        { "busy greeting, a blank line", { "--greeting", "421-Closing now.\r\n421-\r\n421 Try again later." },
            FtpEnd::TurnedAway, "421 Closing now. Try again later." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptedUpload run = uploadToScripted(c.script);
        EXPECT_EQ(run.summary.end, c.end);
        EXPECT_EQ(run.summary.error, c.error);
        // No file was begun, so each entry carries the reason of the whole stop as its own
        // message.
        for (const FtpItemResult& r : run.results) {
            EXPECT_EQ(r.state, FtpItemState::NotSent);
            EXPECT_EQ(r.message, c.error);
        }
    }
}

// After a failed file the upload logs in afresh; when the server refuses that
// login, or turns the client away, its own words are the reason of the stop.
TEST_F(FtpUploadTest, AFreshLoginTheServerRefusesIsQuoted)
{
    const struct {
        const char* laterLogin;
        QString answer;
    } cases[] = {
        { "refused-multi", "530 Login incorrect. Too many failed logins lock the account. Bye" },
        { "busy-at-pass", "421 Too many users logged in, try again later" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.laterLogin);
        // The first login succeeds and the first file is taken but reported as failed. Only the
        // login that follows meets the answer chosen by "--later-login".
        const ScriptedUpload run
            = uploadToScripted({ "--store", "fails-at-end", "--later-login", c.laterLogin });
        // A refused login ends as ConnectionLost here and not as LoginFailed, because the same
        // account had already been let in during this run.
        EXPECT_EQ(run.summary.end, FtpEnd::ConnectionLost) << run.log.toStdString();
        EXPECT_EQ(run.summary.error, c.answer);
        const QList<FtpItemResult>& results = run.results;
        ASSERT_EQ(results.size(), 3);
        EXPECT_EQ(results[0].state, FtpItemState::Failed);
        // Entry 0 failed on its own; entries 1 and 2 were never tried and so quote the answer that
        // ended the run.
        for (int i = 1; i < 3; ++i) {
            EXPECT_EQ(results[i].state, FtpItemState::NotSent) << i;
            EXPECT_EQ(results[i].message, c.answer) << i;
        }
    }
}

TEST_F(FtpUploadTest, NoServerListeningEndsAsConnectFailedAtOnce)
{
    int port = 0;
    {
        // The server is started only to obtain a port number. It is destroyed at the end of this
        // block, so nothing listens on that port when the upload connects.
        auto server = startServer();
        ASSERT_TRUE(server->ok());
        port = server->port();
    }
    FtpServer s;
    s.host = "127.0.0.1";
    s.port = port;
    s.user = "anna";
    s.password = "x";
    s.security = FtpSecurity::Plain;
    s.connectTimeoutSeconds = 5;
    FtpUpload upload(s, BuildUploadList(work, ""));
    QElapsedTimer clock;
    clock.start();
    const FtpSummary summary = upload.Run();
    // The bound lies one second above the connect limit of 5 seconds. Waiting out that limit for
    // each of the three files would take 15 seconds and fail here.
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_EQ(summary.end, FtpEnd::ConnectFailed);
    EXPECT_EQ(summary.notSent, 3);
    EXPECT_FALSE(summary.error.isEmpty());
}

// A slow server (so that the upload is caught in the middle of the first file)
// and an upload on its worker thread; returns once the first file is arriving.
class SlowUpload {
public:
    SlowUpload(const QString& root, const QString& work, FtpUploadTest* /*unused*/, const FtpServer& base,
        FtpTestServer& server)
        : m_server(server)
    {
        // Each file holds 3145728 bytes, 12 times the readLimit of 256 * 1024 that the tests give
        // the server. That keeps the first one under way long enough to step in.
        for (int i = 0; i < 3; ++i) {
            test::writeFile(work + QString("big%1.jpg").arg(i), binaryBytes(3 * 1024 * 1024));
        }
        Q_UNUSED(root);
        upload = std::make_unique<FtpUpload>(base, BuildUploadList(work, "slow"));
        // The callback is set before start(), as the worker thread may use it from then on. It
        // captures this, so the object must stay alive while the upload runs.
        upload->callbacks.finished = [this](const FtpSummary&) {
            const std::lock_guard lock(mutex);
            finished = true;
        };
        upload->start();
        // Both loops share this clock, so together they wait two minutes at most. The files are
        // watched in the server's folder on the local disk; a file that does not exist yet has
        // size 0, and a new QFileInfo on each pass avoids a remembered size.
        QElapsedTimer clock;
        clock.start();
        // The time limits only guard against a hang.
        while (clock.elapsed() < 120000 && QFileInfo(server.root() + "slow/beach_thumb.jpg").size() < 5000) {
            QThread::msleep(20);
        }
        // Now in the middle of the first big file (the list is in name order).
        while (clock.elapsed() < 120000 && QFileInfo(server.root() + "slow/big0.jpg").size() < 100000) {
            QThread::msleep(20);
        }
    }
    // The constructor also returns when its time is up, without reporting it. The tests therefore
    // ask this first, before they rely on a transfer being in progress.
    bool arriving() const { return QFileInfo(m_server.root() + "slow/big0.jpg").size() >= 100000; }

    std::unique_ptr<FtpUpload> upload;
    std::mutex mutex;
    bool finished = false;

private:
    // Only a reference is kept, so the server must outlive this object.
    FtpTestServer& m_server;
};

TEST_F(FtpUploadTest, AServerThatDisappearsMidTransferFailsThatFileAndStopsTheRest)
{
    FtpTestServer::Options options;
    // The limit slows down how fast the server takes data, so that the big files do not arrive at
    // once.
    options.readLimit = 256 * 1024;
    auto server = startServer(options);
    ASSERT_TRUE(server->ok());
    SlowUpload slow(root, work, this, access(*server), *server);
    ASSERT_TRUE(slow.arriving());
    server->stop();
    QElapsedTimer clock;
    clock.start();
    // The worker thread has to end before the summary and the results are read; until then they
    // may still change.
    slow.upload->wait();
    // The bound leaves room for one of the 10 second limits set in access(), but not for a new
    // wait of that length for each remaining file.
    EXPECT_LT(clock.elapsed(), 15000);
    const FtpSummary summary = slow.upload->summary();
    EXPECT_EQ(summary.end, FtpEnd::ConnectionLost) << summary.error.toStdString();
    const QList<FtpItemResult> results = slow.upload->results();
    ASSERT_EQ(results.size(), 6); // Beach_Thumb.JPG, Gallery.html, big0..2, layout.css
    EXPECT_EQ(results[0].state, FtpItemState::Sent);
    EXPECT_EQ(results[1].state, FtpItemState::Sent);
    EXPECT_EQ(results[2].state, FtpItemState::Failed);
    // The three entries after the interrupted one were never tried, since no server was left to
    // connect to. With 2 sent and 1 failed they make up the 6 counted below.
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(results[i].state, FtpItemState::NotSent) << i;
    }
    EXPECT_EQ(summary.sent + summary.failed + summary.notSent, 6);
}

TEST_F(FtpUploadTest, CancelStopsTheRunningTransferAndLeavesTheRestNotSent)
{
    FtpTestServer::Options options;
    options.readLimit = 256 * 1024;
    auto server = startServer(options);
    ASSERT_TRUE(server->ok());
    SlowUpload slow(root, work, this, access(*server), *server);
    ASSERT_TRUE(slow.arriving());
    // cancel() is called from the test's thread while the worker is sending; the wait() after it
    // lets the run wind up before anything is checked.
    slow.upload->cancel();
    slow.upload->wait();
    // The rest of the file would take seconds at the server's pace: it was
    // cut, not waited for.
    EXPECT_LT(QFileInfo(server->root() + "slow/big0.jpg").size(), 3 * 1024 * 1024);
    // The finished callback is expected after a cancel too, and it has to have run by the time
    // wait() returns.
    EXPECT_TRUE(slow.finished);
    const FtpSummary summary = slow.upload->summary();
    EXPECT_EQ(summary.end, FtpEnd::Cancelled);
    const QList<FtpItemResult> results = slow.upload->results();
    ASSERT_EQ(results.size(), 6);
    EXPECT_EQ(results[0].state, FtpItemState::Sent);
    EXPECT_EQ(results[1].state, FtpItemState::Sent);
    // The loop starts at 2, the file that was cut off. A cancelled file counts as NotSent and not
    // as Failed, unlike one whose server disappeared.
    for (int i = 2; i < 6; ++i) {
        EXPECT_EQ(results[i].state, FtpItemState::NotSent) << i;
    }
    EXPECT_FALSE(server->log().contains("STOR big1.jpg"));
}

TEST_F(FtpUploadTest, ThePasswordNeverAppearsInTheClientsTrace)
{
    auto server = startServer();
    ASSERT_TRUE(server->ok());
    FtpUpload upload(access(*server), BuildUploadList(work, ""));
    QStringList trace;
    upload.callbacks.trace = [&](const QString& line) { trace << line; };
    EXPECT_EQ(upload.Run().end, FtpEnd::Completed);
    const QString all = trace.join('\n');
    // Finding the user name first shows that the trace does record the login. Without that, an
    // empty trace would pass the check for the password as well.
    EXPECT_TRUE(all.contains("> USER anna")) << all.toStdString();
    EXPECT_TRUE(all.contains("> PASS ****"));
    EXPECT_FALSE(all.contains(server->options().password));
}

// Adds a certificate and its key to the plain fixture. Their paths are built from root, so
// makeCertificate() can be called only after SetUp() has run.
class FtpsUploadTest : public FtpUploadTest {
protected:
    // A certificate for 127.0.0.1 made here, trusted by naming it as the authority.
    bool makeCertificate()
    {
        cert = root + "cert.pem";
        key = root + "key.pem";
        QProcess openssl;
        openssl.start("openssl",
            { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost" });
        // waitForFinished() returns false when the program could not be started or took more than
        // 30 seconds, and the exit code is looked at only after that.
        return openssl.waitForFinished(30000) && openssl.exitCode() == 0 && QFile::exists(cert);
    }
    QString cert;
    QString key;
};

TEST_F(FtpsUploadTest, TlsUploadWithAVerifiedCertificateAndRefusalOfAnUnknownOne)
{
    ASSERT_TRUE(makeCertificate());
    // One server serves all the blocks below, so its log grows from one to the next and the order
    // of the checks matters.
    FtpTestServer::Options options;
    options.certFile = cert;
    options.keyFile = key;
    auto server = startServer(options);
    ASSERT_TRUE(server->ok());

    {
        SCOPED_TRACE("certificate of an unknown authority");
        FtpServer s = access(*server);
        s.security = FtpSecurity::Tls;
        FtpUpload upload(s, BuildUploadList(work, ""));
        const FtpSummary summary = upload.Run();
        EXPECT_EQ(summary.end, FtpEnd::ConnectFailed);
        EXPECT_TRUE(summary.error.contains("certificate", Qt::CaseInsensitive))
            << summary.error.toStdString();
        // The connection must break off before the password is sent. This can be checked only
        // here, as the successful uploads further down do log a PASS.
        EXPECT_FALSE(server->log().contains("<- PASS"));
    }
    {
        SCOPED_TRACE("plain FTP to a server that requires TLS");
        FtpUpload upload(access(*server), BuildUploadList(work, ""));
        EXPECT_NE(upload.Run().end, FtpEnd::Completed);
    }
    // Asked for active mode, FTPS still runs passive (see FtpServer).
    for (const bool active : { false, true }) {
        SCOPED_TRACE(active ? "trusted, active asked" : "trusted, passive");
        FtpServer s = access(*server);
        s.security = FtpSecurity::Tls;
        // The certificate is signed with its own key, so it can stand as its own authority.
        s.caFile = cert;
        s.activeMode = active;
        FtpUpload upload(s, BuildUploadList(work, "secure"));
        const FtpSummary summary = upload.Run();
        EXPECT_EQ(summary.end, FtpEnd::Completed) << summary.error.toStdString();
        EXPECT_TRUE(fileBytes(server->root() + "secure/beach_thumb.jpg") == binaryBytes(5000));
    }
    // The log is read after both rounds, so the missing EPRT and PORT covers the round that asked
    // for active mode. AUTH TLS protects the control connection with the login, and PROT P the
    // data connections with the files.
    const QString log = server->log();
    EXPECT_TRUE(log.contains("<- AUTH TLS")) << log.toStdString();
    EXPECT_FALSE(log.contains("<- EPRT") || log.contains("<- PORT "));
    EXPECT_TRUE(log.contains("<- PROT P"));
    const auto types = typesBeforeStore(log);
    EXPECT_EQ(types.value("gallery.html"), "A");
    EXPECT_EQ(types.value("beach_thumb.jpg"), "I");
}

} // namespace
} // namespace vx
