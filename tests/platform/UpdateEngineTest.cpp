/*
 * Checks the steps of a program update, from reading the announcement to storing a verified setup.
 * The first tests call the parsing, version, address, signature and folder functions directly. The
 * transfer tests use a fixture that gives each test a new folder, a local HTTPS server, a signing
 * key and matching settings. There publish() puts the announcement, setup and signature on the
 * server, and the update functions fetch them with those settings. Failure cases disturb the
 * server or the settings and expect a particular failure code.
 */
#include "platform/UpdateEngine.h"

#include "common/FileFixtures.h"
#include "support/HttpsTestServer.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(UpdateInfoTest, OnlyAWellFormedInformationFileIsTaken)
{
    // The refused texts break one rule each: version and size must be present, the version numeric
    // and the size above zero, the file name plain without a folder or leading dot, and a page
    // must use https. The page may be missing, as the second text shows.
    struct Case {
        const char* text;
        bool taken;
    } cases[] = {
        { "Version=1.2\nFile=setup-1.2.run\nSize=10\nPage=https://x.org/dl\n", true },
        { "# comment\r\nversion = Version 2.0.1\r\nfile=a_b.bin\r\nsize=1\r\n", true },
        { "File=setup.run\nSize=10\n", false }, // no version
        { "Version=1.x\nFile=setup.run\nSize=10\n", false },
        { "Version=1.2\nFile=../setup.run\nSize=10\n", false },
        { "Version=1.2\nFile=dir/setup.run\nSize=10\n", false },
        { "Version=1.2\nFile=.hidden\nSize=10\n", false },
        { "Version=1.2\nFile=setup.run\nSize=0\n", false },
        { "Version=1.2\nFile=setup.run\n", false }, // no size
        { "Version=1.2\nFile=setup.run\nSize=10\nPage=http://x.org/dl\n", false },
        { "Version=1.2\nFile=setup.run\nSize=10\nPage=javascript:alert(1)\n", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vx::ParseUpdateInfo(c.text).has_value(), c.taken) << c.text;
    }
    // This is the second text of the table, now checked for its values: keys match in lower case,
    // spaces around the equals sign and CR LF line ends are dropped, and the word before the
    // number is removed.
    const auto info
        = vx::ParseUpdateInfo("# comment\r\nversion = Version 2.0.1\r\nfile=a_b.bin\r\nsize=1\r\n");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, "2.0.1");
    EXPECT_EQ(info->fileName, "a_b.bin");
    EXPECT_EQ(info->size, 1);
}

TEST(UpdateInfoTest, VersionsCompareAsNumbers)
{
    // Parts compare as numbers from the left. 1.10 is above 1.9 because 10 > 9, although plain
    // text order would say the opposite; missing parts count as zero, so 2.0 equals 2 while 1.0 is
    // below 1.0.1.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        { "1.10", "1.9", 1 },
        { "2.0", "2", 0 },
        { "Version 1.0 ", "1.0", 0 },
        { "1.0", "1.0.1", -1 },
        { "10", "9.9.9", 1 },
    };
    for (const Case& c : cases) {
        const int r = vx::CompareVersions(c.a, c.b);
        // Only the sign of the result is relied on: the expression turns any positive number into
        // 1 and any negative one into -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
    EXPECT_EQ(vx::NormalizeVersion(" version 1.2 "), "1.2");
}

TEST(UpdateInfoTest, OnlyHttpsAddressesOfRealHostsAreUsed)
{
    // Host names reserved for examples and tests count as not configured. Another scheme, a
    // missing host and a query are refused too. An accepted address is raised from http to https
    // and gets a closing slash, so that file names can be appended. A numeric host with a port has
    // to pass, since the transfer tests below run on one.
    struct Case {
        const char* address;
        const char* used;
    } cases[] = {
        { "https://updates.orbanix.example/vilmorix/", "" },
        { "https://example.com/u", "" },
        { "https://www.example.org/u/", "" },
        { "https://host.test/u/", "" },
        { "https://host.invalid/u/", "" },
        { "ftp://files.orbanix.net/u/", "" },
        { "https:///u/", "" },
        { "https://dl.orbanix.net/u?x=1", "" },
        { "", "" },
        { "http://dl.orbanix.net/u", "https://dl.orbanix.net/u/" },
        { "https://127.0.0.1:4443/u", "https://127.0.0.1:4443/u/" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vx::UsableServerAddress(c.address), QString::fromLatin1(c.used)) << c.address;
    }
}

TEST(UpdateSignatureTest, OnlyTheMakersSignatureOfTheseBytesVerifies)
{
    const vx::test::TestSigningKey maker;
    const vx::test::TestSigningKey other;
    // The signed message joins the version with the setup bytes, so a signature cannot be moved to
    // another version of the same setup; the check with 1.3 shows this.
    const QByteArray message = vx::SignedUpdateMessage("1.2", "setup bytes");
    const QByteArray signature = maker.sign(message);
    EXPECT_TRUE(vx::VerifyEd25519(message, signature, maker.publicKeyPem()));
    EXPECT_FALSE(vx::VerifyEd25519(message, signature, other.publicKeyPem()));
    EXPECT_FALSE(
        vx::VerifyEd25519(vx::SignedUpdateMessage("1.3", "setup bytes"), signature, maker.publicKeyPem()));
    EXPECT_FALSE(vx::VerifyEd25519(message + "x", signature, maker.publicKeyPem()));
    // An Ed25519 signature has 64 bytes; this one is a byte short and must be refused, not read
    // past its end.
    EXPECT_FALSE(vx::VerifyEd25519(message, signature.left(63), maker.publicKeyPem()));
    EXPECT_FALSE(vx::VerifyEd25519(message, signature, "not a key"));
    // The installed key is an Ed25519 public key.
    const QByteArray installed
        = vx::test::readRaw(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "update-key.pem");
    // The BIO reads from the array without copying it. The array is declared first and so outlives
    // it, and both deleters also run when the assertion below leaves the test early.
    std::unique_ptr<BIO, int (*)(BIO*)> bio(
        BIO_new_mem_buf(installed.constData(), int(installed.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    ASSERT_TRUE(key);
    EXPECT_EQ(EVP_PKEY_id(key.get()), EVP_PKEY_ED25519);
}

TEST(UpdateFolderTest, TheDownloadFolderIsPrivateAndNoLink)
{
    const QString root = vx::test::freshDir("privatefolder");
    // None of the folders a, b and update exists yet, so the call has to create the whole path.
    ASSERT_TRUE(vx::MakePrivateFolder(root + "a/b/update/"));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(root + "a/b/update").constData(), &st), 0);
    // The mask removes the file type bits and leaves the permissions: everything for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder that already exists with wider rights, here 0755, is narrowed to 0700 and not just
    // accepted.
    QDir().mkpath(root + "open");
    ::chmod(QFile::encodeName(root + "open").constData(), 0755);
    ASSERT_TRUE(vx::MakePrivateFolder(root + "open"));
    ASSERT_EQ(::stat(QFile::encodeName(root + "open").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ASSERT_TRUE(QFile::link(root + "open", root + "link"));
    // The target is already private, so the link itself is the reason for the refusal. The closing
    // slash matters: the system resolves a link named with one, so the check must look at the path
    // without it.
    EXPECT_FALSE(vx::MakePrivateFolder(root + "link/"));
}

// The update over HTTPS from a server on this machine.
class UpdateTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = vx::test::freshDir("updatetransfer");
        m_server = std::make_unique<vx::test::HttpsTestServer>(m_root);
        // A failed assertion in SetUp keeps the test body from running, so no test goes on without
        // a server.
        ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
        vx::test::writeRaw(m_root + "key.pem", m_key.publicKeyPem());
        m_settings.version = "1.0";
        m_settings.serverAddress = m_server->address();
        m_settings.infoFileName = "wqo_update.inf";
        // The server's own certificate serves as the trusted authority, which makes its HTTPS
        // connection verify in these tests.
        m_settings.caFile = m_server->certificate();
        m_settings.publicKeyFile = m_root + "key.pem";
        m_settings.downloadFolder = m_root + "download/";
    }

    // Puts a setup on the server, signed by key, announced as version with size.
    vx::UpdateInfo publish(const QByteArray& setup, const vx::test::TestSigningKey& key,
        const QString& version = "1.1", qint64 size = -1)
    {
        // A negative size stands for the real one; a test passes its own to announce a wrong
        // length. The file name stays the same for every version.
        const vx::UpdateInfo info { version, "setup-1.1.run", size < 0 ? setup.size() : size, {} };
        m_server->put("wqo_update.inf",
            QStringLiteral("Version=%1\nFile=%2\nSize=%3\n")
                .arg(version, info.fileName)
                .arg(info.size)
                .toUtf8());
        m_server->put(info.fileName, setup);
        // The signature covers the version and the real bytes but not the announced size, so a
        // wrong size leaves the signature valid.
        m_server->put(info.fileName + ".sig", key.sign(vx::SignedUpdateMessage(version, setup)));
        return info;
    }

    QString m_root;
    std::unique_ptr<vx::test::HttpsTestServer> m_server;
    vx::test::TestSigningKey m_key;
    vx::UpdateSettings m_settings;
};

TEST_F(UpdateTransferTest, TheCheckReadsTheServersVersion)
{
    publish("setup", m_key, "1.1");
    vx::UpdateCheckResult check = vx::CheckForUpdate(m_settings);
    EXPECT_EQ(check.failure, vx::UpdateFailure::None) << check.detail.toStdString();
    EXPECT_TRUE(check.newer);
    EXPECT_EQ(check.info.version, "1.1");

    // The installed version now equals the announced one apart from the leading word, which must
    // not make it look older or newer.
    m_settings.version = "Version 1.1";
    check = vx::CheckForUpdate(m_settings);
    EXPECT_EQ(check.failure, vx::UpdateFailure::None);
    EXPECT_FALSE(check.newer);

    // An answer that arrives but is no information file gives BadInfo, while a file that is not
    // there gives NotFound.
    m_server->put("wqo_update.inf", "<html>not ours</html>");
    EXPECT_EQ(vx::CheckForUpdate(m_settings).failure, vx::UpdateFailure::BadInfo);
    m_server->remove("wqo_update.inf");
    EXPECT_EQ(vx::CheckForUpdate(m_settings).failure, vx::UpdateFailure::NotFound);
}

TEST_F(UpdateTransferTest, CertificatesAreVerifiedAndUnreachableHostsSaidSo)
{
    publish("setup", m_key);
    // Without the test's certificate the server is not trusted.
    vx::UpdateSettings untrusted = m_settings;
    untrusted.caFile.clear();
    EXPECT_EQ(vx::CheckForUpdate(untrusted).failure, vx::UpdateFailure::HostUnreachable);
    // A certificate for another name than the one asked for.
    vx::UpdateSettings wrongName = m_settings;
    // The same server still answers and its certificate is still the trusted one; only the host
    // name differs from the one it was issued for.
    wrongName.serverAddress = m_server->address().replace("127.0.0.1", "localhost");
    EXPECT_EQ(vx::CheckForUpdate(wrongName).failure, vx::UpdateFailure::HostUnreachable);

    vx::UpdateSettings unreachable = m_settings;
    unreachable.serverAddress = vx::test::UnreachableAddress();
    EXPECT_EQ(vx::CheckForUpdate(unreachable).failure, vx::UpdateFailure::HostUnreachable);

    vx::UpdateSettings unset = m_settings;
    // An address that UsableServerAddress refuses is reported as not configured, which differs
    // from a host that does not answer.
    unset.serverAddress = "https://updates.orbanix.example/vilmorix/";
    EXPECT_EQ(vx::CheckForUpdate(unset).failure, vx::UpdateFailure::NotConfigured);
}

TEST_F(UpdateTransferTest, AGoodDownloadLandsPrivatelyUnderTheFixedName)
{
    // 200003 bytes with a different ending, so that a lost or cut tail shows in the comparison.
    const QByteArray setup = QByteArray(200000, 'x') + "end";
    const vx::UpdateInfo info = publish(setup, m_key);
    const vx::UpdateDownloadResult result = vx::DownloadUpdate(m_settings, info);
    ASSERT_EQ(result.failure, vx::UpdateFailure::None) << result.detail.toStdString();
    EXPECT_EQ(result.file, m_root + "download/" + vx::UpdateSetupFileName());
    EXPECT_EQ(vx::test::readRaw(result.file), setup);
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(m_root + "download").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The name announced by the server is used for fetching only; on disk the setup has the fixed
    // name.
    EXPECT_FALSE(QFileInfo::exists(m_root + "download/setup-1.1.run"));
}

TEST_F(UpdateTransferTest, WhatDoesNotVerifyIsRemovedAndSaidSo)
{
    const QByteArray setup = QByteArray(50000, 'y');
    const vx::test::TestSigningKey stranger;
    const QString kept = m_root + "download/" + vx::UpdateSetupFileName();
    // Each arrange function runs inside the loop, just before its download, because all cases
    // share one server. In the case of the wrong length 1000 bytes are announced and 50000 sent.
    struct Case {
        const char* name;
        std::function<vx::UpdateInfo()> arrange;
        vx::UpdateFailure failure;
    } cases[] = {
        { "bad signature",
            [&] {
                vx::UpdateInfo info = publish(setup, m_key);
                QByteArray tampered = setup;
                // The write detaches the copy, so setup stays as it was signed. The length is
                // unchanged too, which leaves the signature as the only thing that can tell.
                tampered[100] = 'z';
                m_server->put(info.fileName, tampered);
                return info;
            },
            vx::UpdateFailure::Corrupt },
        { "wrong key", [&] { return publish(setup, stranger); }, vx::UpdateFailure::Corrupt },
        { "older setup passed off as newer",
            [&] {
                vx::UpdateInfo info = publish(setup, m_key, "1.1");
                // The maker's key did sign this, but for 0.9. As the version is part of the
                // message, the signature does not fit the announced 1.1.
                m_server->put(info.fileName + ".sig", m_key.sign(vx::SignedUpdateMessage("0.9", setup)));
                return info;
            },
            vx::UpdateFailure::Corrupt },
        { "truncated transfer",
            [&] {
                vx::UpdateInfo info = publish(setup, m_key);
                // A transfer that breaks off is reported as a lost connection and not as a corrupt
                // file, so the two can be told apart.
                m_server->cut({ info.fileName });
                return info;
            },
            vx::UpdateFailure::ConnectionLost },
        { "longer than announced", [&] { return publish(setup, m_key, "1.1", 1000); },
            vx::UpdateFailure::Corrupt },
        { "no signature",
            [&] {
                vx::UpdateInfo info = publish(setup, m_key);
                m_server->remove(info.fileName + ".sig");
                return info;
            },
            vx::UpdateFailure::NotFound },
    };
    for (const Case& c : cases) {
        // Lifts the cut left by the truncated case, which would otherwise spoil the cases after
        // it. The files need no such reset, as publish() writes all three again.
        m_server->cut({});
        const vx::UpdateInfo info = c.arrange();
        const vx::UpdateDownloadResult result = vx::DownloadUpdate(m_settings, info);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        // After a failure the caller gets no path, and nothing remains under the fixed name that
        // could be started by mistake.
        EXPECT_TRUE(result.file.isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(kept)) << c.name;
    }

    m_server->cut({});
    const vx::UpdateInfo info = publish(setup, m_key);
    vx::UpdateSettings noKey = m_settings;
    noKey.publicKeyFile = m_root + "missing.pem";
    EXPECT_EQ(vx::DownloadUpdate(noKey, info).failure, vx::UpdateFailure::KeyMissing);
}

TEST_F(UpdateTransferTest, ALinkUnderTheFixedNameIsReplacedNotWrittenThrough)
{
    const QByteArray setup = "setup";
    const vx::UpdateInfo info = publish(setup, m_key);
    // The folder is made beforehand so that the link can wait in it under the name the download
    // will use.
    ASSERT_TRUE(vx::MakePrivateFolder(m_settings.downloadFolder));
    vx::test::writeRaw(m_root + "victim.txt", "keep");
    ASSERT_TRUE(QFile::link(m_root + "victim.txt", m_settings.downloadFolder + vx::UpdateSetupFileName()));
    EXPECT_EQ(vx::DownloadUpdate(m_settings, info).failure, vx::UpdateFailure::None);
    // Writing through the link would have replaced this text with the setup; the next check shows
    // that the link itself is gone.
    EXPECT_EQ(vx::test::readRaw(m_root + "victim.txt"), "keep");
    EXPECT_FALSE(QFileInfo(m_settings.downloadFolder + vx::UpdateSetupFileName()).isSymLink());
}

} // namespace
