// libsecret pulls in GLib, whose headers use the word "signals" that Qt
// defines as a macro; it is included before any Qt header.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "gallery/FtpPasswords.h"

#include <QFileInfo>
#include <QHash>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vx {

namespace {

// The attribute names and types here must match the name/value pairs that the lookup and store
// calls pass as variable arguments, each list ended by nullptr. No type check covers those
// arguments, so port has to go in as an int and host and user as UTF-8 char pointers.
const SecretSchema* ftpSchema()
{
    // Static, because a call that was timed out may still use the schema on its detached thread
    // after the caller has returned.
    static const SecretSchema schema = {
        "org.vilmorix.FtpPassword",
        SECRET_SCHEMA_NONE,
        {
            { "host", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "port", SECRET_SCHEMA_ATTRIBUTE_INTEGER },
            { "user", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// Runs one blocking libsecret call on a thread of its own and waits at most
// timeoutMs for it. A call that does not answer in time is cancelled and left
// to finish on its own; its result is then dropped.
template <typename Result>
std::optional<Result> bounded(int timeoutMs, std::function<Result(GCancellable*)> call)
{
    // Owned jointly by the waiting caller and the detached thread, so whichever ends last frees
    // it. After a timeout the late thread still finds a live mutex and cancellable, and writes a
    // result nobody reads.
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
        GCancellable* cancellable = g_cancellable_new();
        ~State() { g_object_unref(cancellable); }
    };
    auto state = std::make_shared<State>();
    std::thread([state, call = std::move(call)] {
        // Runs without the lock, as the caller needs the mutex to start its wait and to wake up at
        // the timeout.
        Result result = call(state->cancellable);
        const std::lock_guard lock(state->mutex);
        state->result = std::move(result);
        state->done.notify_all();
    }).detach();
    std::unique_lock lock(state->mutex);
    // The predicate covers a result that arrives before the wait begins and also spurious
    // wake-ups.
    if (!state->done.wait_for(
            lock, std::chrono::milliseconds(timeoutMs), [&] { return state->result.has_value(); })) {
        g_cancellable_cancel(state->cancellable);
        return std::nullopt;
    }
    return state->result;
}

// Together with the optional from bounded this tells three cases apart: no value is a timeout,
// answered false is an error from the store, and answered true with no password means the account
// is simply unknown.
struct LookupAnswer {
    bool answered = false; // the store answered (with or without a password)
    std::optional<QString> password;
};

} // namespace

LibsecretStore::LibsecretStore(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

bool LibsecretStore::sessionBusNamed()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // With XDG_RUNTIME_DIR=/run/user/1000 the socket looked for is /run/user/1000/bus.
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

std::optional<QString> LibsecretStore::lookup(const QString& host, int port, const QString& user)
{
    if (!available()) {
        return std::nullopt;
    }
    const QByteArray h = host.toUtf8();
    const QByteArray u = user.toUtf8();
    // The byte arrays are captured by value: after a timeout this function returns while the
    // thread may still read them.
    const auto answer = bounded<LookupAnswer>(m_timeoutMs, [h, u, port](GCancellable* cancellable) {
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(ftpSchema(), cancellable, &error, "host", h.constData(),
            "port", port, "user", u.constData(), nullptr);
        LookupAnswer a;
        // A null secret alone is no failure; only a set error means that the store did not answer.
        a.answered = error == nullptr;
        if (error) {
            g_error_free(error);
        }
        if (secret) {
            a.password = QString::fromUtf8(secret);
            secret_password_free(secret);
        }
        return a;
    });
    if (!answer || !answer->answered) {
        // One timeout or error turns the store off for the life of this object, so later calls
        // return at once instead of each waiting m_timeoutMs again. An unknown account does not
        // lead here.
        m_available = false;
        return std::nullopt;
    }
    return answer->password;
}

bool LibsecretStore::store(const QString& host, int port, const QString& user, const QString& password)
{
    if (!available()) {
        return false;
    }
    const QByteArray h = host.toUtf8();
    const QByteArray u = user.toUtf8();
    const QByteArray p = password.toUtf8();
    // The two-argument arg fills both places in one pass, so a user name that itself contains "%2"
    // stays as typed.
    const QByteArray label = QStringLiteral("FTP %1@%2").arg(user, host).toUtf8();
    const auto stored = bounded<bool>(m_timeoutMs, [h, u, p, label, port](GCancellable* cancellable) {
        GError* error = nullptr;
        const gboolean ok = secret_password_store_sync(ftpSchema(), SECRET_COLLECTION_DEFAULT,
            label.constData(), p.constData(), cancellable, &error, "host", h.constData(), "port", port,
            "user", u.constData(), nullptr);
        if (error) {
            g_error_free(error);
            return false;
        }
        return ok == TRUE;
    });
    // A timeout gives no value and counts as not stored.
    return stored.value_or(false);
}

// Probes at most once and keeps the answer in m_available; lookup can later change it to false,
// but nothing sets it back to unknown.
bool LibsecretStore::available()
{
    if (m_available) {
        return *m_available;
    }
    if (!sessionBusNamed()) {
        // Without a session bus GLib would try to start one; there is no store to ask.
        m_available = false;
        return false;
    }
    // A lookup nobody stored answers without error exactly when a store is there.
    const auto answer = bounded<LookupAnswer>(m_timeoutMs, [](GCancellable* cancellable) {
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(
            ftpSchema(), cancellable, &error, "host", "", "port", 0, "user", "", nullptr);
        LookupAnswer a;
        a.answered = error == nullptr;
        if (error) {
            g_error_free(error);
        }
        if (secret) {
            secret_password_free(secret);
        }
        return a;
    });
    m_available = answer && answer->answered;
    return *m_available;
}

// The mutex guards the map alone and is not held during calls to the store.
struct FtpPasswords::Memory {
    std::mutex mutex;
    QHash<QString, QString> passwords;
};

namespace {
std::unique_ptr<FtpPasswords>& keeper()
{
    static std::unique_ptr<FtpPasswords> instance;
    return instance;
}
} // namespace

// Created at the first call. The reference holds until install replaces the keeper, so fetch it
// anew after that.
FtpPasswords& FtpPasswords::instance()
{
    if (!keeper()) {
        keeper() = std::make_unique<FtpPasswords>(std::make_unique<LibsecretStore>());
    }
    return *keeper();
}

void FtpPasswords::install(std::unique_ptr<SecretStore> store)
{
    keeper() = std::make_unique<FtpPasswords>(std::move(store));
}

FtpPasswords::FtpPasswords(std::unique_ptr<SecretStore> store)
    : m_store(std::move(store))
    , m_memory(std::make_shared<Memory>())
{
}

// The line breaks keep the fields apart: host "a", port 12, user "3" and host "a", port 1, user
// "23" would otherwise both give "a123". Host names are compared without regard to case or outer
// blanks, user names exactly.
QString FtpPasswords::accountKey(const QString& host, int port, const QString& user)
{
    return host.trimmed().toLower() + QLatin1Char('\n') + QString::number(port) + QLatin1Char('\n') + user;
}

QString FtpPasswords::recall(const QString& host, int port, const QString& user)
{
    {
        const std::lock_guard lock(m_memory->mutex);
        const auto it = m_memory->passwords.constFind(accountKey(host, port, user));
        if (it != m_memory->passwords.constEnd()) {
            return *it;
        }
    }
    // The lock is released by now, since the lookup can block until its timeout and would hold up
    // other callers.
    if (m_store && !host.trimmed().isEmpty()) {
        if (const std::optional<QString> stored = m_store->lookup(host.trimmed(), port, user)) {
            const std::lock_guard lock(m_memory->mutex);
            // Kept in memory, so the next recall for this account needs no call to the store.
            m_memory->passwords.insert(accountKey(host, port, user), *stored);
            return *stored;
        }
    }
    return {};
}

// Memory is filled first and whatever the store does, so a false result still leaves the password
// usable for this session. A later call for the same account overwrites the earlier password.
bool FtpPasswords::remember(const QString& host, int port, const QString& user, const QString& password)
{
    {
        const std::lock_guard lock(m_memory->mutex);
        m_memory->passwords.insert(accountKey(host, port, user), password);
    }
    // Without a store or with a blank host the chain stops before the store is called.
    return m_store && !host.trimmed().isEmpty() && m_store->store(host.trimmed(), port, user, password);
}

bool FtpPasswords::persistent()
{
    return m_store && m_store->available();
}

} // namespace vx
