/*
 * Hashes and checks passwords with libsodium, which is opened with dlopen on the first hash or
 * check rather than at start-up. The three entry points found there are kept in one function-local
 * static and shared by every later call. An empty text is handled before the library is touched,
 * so an empty password never needs it. canonicalPassword only normalises numeric text and never
 * loads the library.
 */
#include "password.h"

#include "dberror.h"
#include "failure.h"

#include <QRegularExpression>
#include <QtGlobal>
#include <dlfcn.h>
#include <sodium.h>

namespace password {
namespace {

// libsodium's calls, looked up when a password is first hashed or checked: the library is loaded then, so that a
// program's start does not wait for it.
struct Sodium {
    decltype(&crypto_pwhash_str) hash = nullptr;
    decltype(&crypto_pwhash_str_verify) verify = nullptr;
};

// What the clerk reads when the library is missing or broken; the loader's own words go to the log.
Failure unusable() {
    return Failure(QStringLiteral("系统无法使用口令加密组件，请重新安装本系统！"));
}

const Sodium& sodium() {
    // If the lambda throws, the static stays uninitialised and the next hash or check tries the
    // whole load again. After a success the library handle is kept open and is never closed.
    static const Sodium loaded = [] {
        Sodium s;
        // RTLD_NOW resolves all of the library's symbols here, so a broken library fails at load
        // time rather than partway through a hash.
        void* lib = dlopen(SODIUM_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            dberror::log(QStringLiteral("password library %1: %2").arg(QLatin1String(SODIUM_SONAME),
                                                                        QString::fromLocal8Bit(dlerror())));
            throw unusable();
        }
        const auto init = reinterpret_cast<decltype(&sodium_init)>(dlsym(lib, "sodium_init"));
        s.hash = reinterpret_cast<decltype(&crypto_pwhash_str)>(dlsym(lib, "crypto_pwhash_str"));
        s.verify = reinterpret_cast<decltype(&crypto_pwhash_str_verify)>(dlsym(lib, "crypto_pwhash_str_verify"));
        // sodium_init returns 1 when the library is already started; only a negative result counts
        // as failure.
        if (!init || !s.hash || !s.verify || init() < 0) {
            dberror::log(QStringLiteral("password library %1: its calls are missing or it did not start")
                             .arg(QLatin1String(SODIUM_SONAME)));
            throw unusable();
        }
        return s;
    }();
    return loaded;
}

} // namespace

std::optional<QString> canonicalPassword(const QString& typed) {
    if (typed.isEmpty())
        return QString();
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    if (!re.match(typed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong wide = typed.toLongLong(&ok);
    // "2147483648" passes the pattern but is out of range and gives nothing. "-0" gives "0".
    if (!ok || wide > 2147483647LL || wide < -2147483648LL)
        return std::nullopt;
    return QString::number(wide);
}

QString hashPassword(const QString& text) {
    if (text.isEmpty())
        return QString();
    const Sodium& calls = sodium();
    const QByteArray utf8 = text.toUtf8();
    // crypto_pwhash_STRBYTES is large enough for the hash string and its terminating NUL, and
    // fromLatin1 reads up to that NUL.
    char out[crypto_pwhash_STRBYTES];
    if (calls.hash(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                   crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Failure(QStringLiteral("内存不足，无法加密口令"));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& stored, const QString& text) {
    if (stored.isEmpty() || text.isEmpty())
        return stored.isEmpty() && text.isEmpty();
    const Sodium& calls = sodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = text.toUtf8();
    // A hash the library wrote always fits in the buffer with its NUL, so a stored value this long
    // is refused without calling verify.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return calls.verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace password
