#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace vx::test {

// The Debian interpreter, which has pyftpdlib; another python3 on the PATH may not.
inline QString systemPython()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// The port a test server prints as the first line of its output, once it
// listens there; 0 when it ended without one.
inline int portLine(QProcess& process)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000 && !process.canReadLine()) { // only against a hang
        if (!process.waitForReadyRead(200) && process.state() != QProcess::Running) {
            break;
        }
    }
    return process.readLine().trimmed().toInt();
}

// A pyftpdlib server on 127.0.0.1 with one user, started as a child process on
// a free port; it is stopped when the object goes, and ends by itself after two
// minutes in any case.
class FtpTestServer {
public:
    struct Options {
        QString user = QStringLiteral("anna");
        QString password = QStringLiteral("s3cret-Pa55");
        QString certFile; // with a certificate: TLS required on every connection
        QString keyFile;
        int readLimit = 0; // bytes per second the server takes in; 0 = no limit
    };

    FtpTestServer(const QString& folder, const Options& options)
        : m_options(options)
        , m_root(folder + QStringLiteral("server-root/"))
        , m_log(folder + QStringLiteral("server.log"))
    {
        QDir().mkpath(m_root);
        QFile::remove(m_log);
        QStringList args { QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "../tests/gallery/ftp_server.py",
            "--root", m_root, "--user", options.user, "--password", options.password, "--log", m_log };
        if (!options.certFile.isEmpty()) {
            args << "--cert" << options.certFile << "--key" << options.keyFile;
        }
        if (options.readLimit > 0) {
            args << "--read-limit" << QString::number(options.readLimit);
        }
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(systemPython(), args);
        if (!m_process.waitForStarted(120000)) {
            m_error = QStringLiteral("python3 could not be started");
            return;
        }
        m_port = portLine(m_process);
        if (m_port <= 0) {
            m_error = QString::fromUtf8(m_process.readAllStandardError());
            if (m_error.isEmpty()) {
                m_error = QStringLiteral("the FTP server did not start");
            }
        }
    }
    ~FtpTestServer() { stop(); }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool ok() const { return m_port > 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString root() const { return m_root; }
    const Options& options() const { return m_options; }
    QString log() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    Options m_options;
    QString m_root;
    QString m_log;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

// The scripted server of ftp_scripted_server.py: answers a login or ends a
// stored file as told by its arguments.
class ScriptedFtpServer {
public:
    ScriptedFtpServer(const QString& folder, const QStringList& script)
        : m_log(folder + "scripted.log")
    {
        QFile::remove(m_log);
        m_process.start(systemPython(),
            QStringList {
                QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "../tests/gallery/ftp_scripted_server.py",
                "--log", m_log }
                + script);
        if (!m_process.waitForStarted(120000)) {
            return;
        }
        m_port = portLine(m_process);
    }
    ~ScriptedFtpServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QString log() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QString m_log;
    QProcess m_process;
    int m_port = 0;
};

} // namespace vx::test
