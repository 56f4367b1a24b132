#include "password.h"

#include <QRegularExpression>
#include <sodium.h>
#include <stdexcept>

namespace password {
namespace {
void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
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
    ensureSodium();
    const QByteArray utf8 = text.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& stored, const QString& text) {
    if (stored.isEmpty() || text.isEmpty())
        return stored.isEmpty() && text.isEmpty();
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = text.toUtf8();
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace password
