#pragma once

// A small HTTPS server on 127.0.0.1 for the update tests: python3's
// http.server behind ssl, with a certificate openssl makes for the run, and an
// Ed25519 key pair made at test time to sign what it serves. Clients trust the
// certificate through its file (the update's CAFile setting); nothing switches
// verification off.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::test {

// Ed25519 key pair made for one test.
class TestSigningKey {
public:
    TestSigningKey()
        : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free)
    {
    }

    QByteArray publicKeyPem() const
    {
        std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new(BIO_s_mem()), BIO_free);
        PEM_write_bio_PUBKEY(bio.get(), m_key.get());
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio.get(), &data);
        return QByteArray(data, int(size));
    }

    QByteArray sign(const QByteArray& message) const
    {
        std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        size_t size = 64;
        QByteArray signature(64, '\0');
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get());
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
            reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> m_key;
};

// Serves the files of a folder over HTTPS. A name listed in "cut.txt" of the
// folder is announced at its full length and broken off after half of it.
class HttpsTestServer {
public:
    explicit HttpsTestServer(const QString& folder)
        : m_folder(folder)
    {
        // Traffic to the test server never goes through a proxy of the machine.
        qputenv("no_proxy", "127.0.0.1,localhost");
        qputenv("NO_PROXY", "127.0.0.1,localhost");
        m_served = m_folder + QStringLiteral("www/");
        QDir().mkpath(m_served);
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
            { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                m_folder + QStringLiteral("server-key.pem"), QStringLiteral("-out"), certificate(),
                QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                QStringLiteral("subjectAltName=IP:127.0.0.1") });
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
            return;
        }
        QFile script(m_folder + QStringLiteral("serve.py"));
        script.open(QIODevice::WriteOnly);
        script.write(R"(import http.server, os, ssl, sys
folder, cert, key, portfile = sys.argv[1:5]
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=folder, **k)
    def log_message(self, *a):
        pass
    def do_GET(self):
        name = self.path.lstrip('/')
        cut = os.path.join(folder, 'cut.txt')
        if os.path.exists(cut) and name in open(cut).read().split():
            data = open(os.path.join(folder, name), 'rb').read()
            self.send_response(200)
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        super().do_GET()
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(portfile + '.part', 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(portfile + '.part', portfile)
server.serve_forever()
)");
        script.close();
        const QString portFile = m_folder + QStringLiteral("port");
        m_process.start(QStringLiteral("python3"),
            { script.fileName(), m_served, certificate(), m_folder + QStringLiteral("server-key.pem"),
                portFile });
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(portFile) && clock.elapsed() < 120000 // only against a hang
            && m_process.state() != QProcess::NotRunning) {
            QThread::msleep(20);
        }
        QFile port(portFile);
        if (!port.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("python3: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
            return;
        }
        m_port = port.readAll().toInt();
    }

    ~HttpsTestServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    bool ok() const { return m_port > 0; }
    QString error() const { return m_error; }
    // The server's folder address, with its final '/'.
    QString address() const { return QStringLiteral("https://127.0.0.1:%1/").arg(m_port); }
    QString certificate() const { return m_folder + QStringLiteral("server-cert.pem"); }

    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_served + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    void remove(const QString& name) const { QFile::remove(m_served + name); }
    // Transfers of these names break off half way.
    void cut(const QStringList& names) const
    {
        put(QStringLiteral("cut.txt"), names.join(QLatin1Char(' ')).toUtf8());
    }

private:
    QString m_folder;
    QString m_served;
    QString m_error;
    QProcess m_process;
    int m_port = 0;
};

// An address on 127.0.0.1 where nothing listens.
inline QString UnreachableAddress()
{
    // A port the system just handed out and that was closed again: the
    // connection is refused at once.
    int port = 9;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return QStringLiteral("https://127.0.0.1:%1/").arg(port);
}

} // namespace vx::test
