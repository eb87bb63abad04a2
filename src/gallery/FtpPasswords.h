#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace vx {

// Where passwords can be kept beyond the program's run: the desktop's secret
// store. Tests install their own.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // False when no store answers; then nothing is kept beyond the session.
    virtual bool available() = 0;
    // The password kept for the account, if any.
    virtual std::optional<QString> lookup(const QString& host, int port, const QString& user) = 0;
    virtual bool store(const QString& host, int port, const QString& user, const QString& password) = 0;
};

// The desktop's secret store through libsecret (GNOME Keyring, KWallet and
// others that speak the Secret Service). Every call is bounded in time: with
// no D-Bus session, or a session without a secret service, it answers
// "unavailable" instead of waiting.
class LibsecretStore final : public SecretStore {
public:
    explicit LibsecretStore(int timeoutMs = 3000);
    bool available() override;
    std::optional<QString> lookup(const QString& host, int port, const QString& user) override;
    bool store(const QString& host, int port, const QString& user, const QString& password) override;

    // True when the environment names a session bus at all
    // (DBUS_SESSION_BUS_ADDRESS, or the bus socket in XDG_RUNTIME_DIR).
    static bool sessionBusNamed();

private:
    int m_timeoutMs;
    std::optional<bool> m_available;
};

// The FTP passwords of the program's session: what the user typed is kept in
// memory for the run; with a secret store it is also kept there, never in a
// settings file or a log.
class FtpPasswords {
public:
    // The process-wide keeper, over a LibsecretStore unless one was installed.
    static FtpPasswords& instance();
    // Tests: replaces the store (nullptr: none) and forgets the session's passwords.
    static void install(std::unique_ptr<SecretStore> store);

    explicit FtpPasswords(std::unique_ptr<SecretStore> store);

    // Memory first, then the secret store; empty when neither knows one.
    QString recall(const QString& host, int port, const QString& user);
    // Keeps the password for the session; true when the secret store kept it too.
    bool remember(const QString& host, int port, const QString& user, const QString& password);
    // True when a secret store answers (passwords outlive the session).
    bool persistent();

private:
    static QString accountKey(const QString& host, int port, const QString& user);
    std::unique_ptr<SecretStore> m_store;
    struct Memory;
    std::shared_ptr<Memory> m_memory;
};

} // namespace vx
