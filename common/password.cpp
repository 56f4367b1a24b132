#include "password.h"

#include <QRegularExpression>
#include <dlfcn.h>
#include <sodium.h>
#include <stdexcept>
#include <string>

namespace password {
namespace {

// libsodium's calls, looked up when a password is first hashed or checked: the library is loaded then, so that a
// program's start does not wait for it.
struct Sodium {
    decltype(&crypto_pwhash_str) hash = nullptr;
    decltype(&crypto_pwhash_str_verify) verify = nullptr;
};

const Sodium& sodium() {
    static const Sodium loaded = [] {
        Sodium s;
        void* lib = dlopen(SODIUM_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            throw std::runtime_error(std::string("libsodium could not be loaded: ") + dlerror());
        const auto init = reinterpret_cast<decltype(&sodium_init)>(dlsym(lib, "sodium_init"));
        s.hash = reinterpret_cast<decltype(&crypto_pwhash_str)>(dlsym(lib, "crypto_pwhash_str"));
        s.verify = reinterpret_cast<decltype(&crypto_pwhash_str_verify)>(dlsym(lib, "crypto_pwhash_str_verify"));
        if (!init || !s.hash || !s.verify || init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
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
    if (!ok || wide > 2147483647LL || wide < -2147483648LL)
        return std::nullopt;
    return QString::number(wide);
}

QString hashPassword(const QString& text) {
    if (text.isEmpty())
        return QString();
    const Sodium& calls = sodium();
    const QByteArray utf8 = text.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (calls.hash(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                   crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& stored, const QString& text) {
    if (stored.isEmpty() || text.isEmpty())
        return stored.isEmpty() && text.isEmpty();
    const Sodium& calls = sodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = text.toUtf8();
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return calls.verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace password
