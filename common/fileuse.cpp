#include "fileuse.h"

#include "sqlitefile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fileuse {
namespace {

// Programs making files take turns on bytes after the two above, one of many picked by the path.
constexpr qint64 turnBytes = openerByte + 16;
constexpr qint64 turnSpread = 1 << 20;

struct KeyOrder {
    bool operator()(const Key& a, const Key& b) const {
        return a.device != b.device ? a.device < b.device : a.inode < b.inode;
    }
};

// This program's open description of one file and who uses it.
struct Entry {
    int fd = -1;
    bool writable = false;
    int uses = 0;
    int claims = 0;
    std::map<qint64, int> turns; // byte -> takers in this program
    std::vector<int> spare;      // descriptors opened while the path was being replaced; closed with fd
};

std::mutex registryMutex;
std::map<Key, Entry, KeyOrder>& registry() {
    static std::map<Key, Entry, KeyOrder> entries;
    return entries;
}

// A forked child shares its parent's open descriptions, and with them their locks: it starts with none of its own.
void forgetInChild() {
    for (auto& [key, e] : registry()) {
        ::close(e.fd);
        for (int fd : e.spare)
            ::close(fd);
    }
    registry().clear();
    registryMutex.unlock();
}

const int forkHandlers = ::pthread_atfork([] { registryMutex.lock(); }, [] { registryMutex.unlock(); }, forgetInChild);

Key keyOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, true};
}

// The entry of the file at `path`, opened when this program has none; nullptr when there is no file to open.
// Called with the registry locked.
Entry* enter(const QString& path, Key& key) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    key = keyOf(st);
    auto& entries = registry();
    if (auto it = entries.find(key); it != entries.end())
        return &it->second;
    bool writable = true;
    int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        writable = false;
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    key = keyOf(st); // the file that was opened, should another have taken the path meanwhile
    if (auto it = entries.find(key); it != entries.end()) {
        it->second.spare.push_back(fd);
        return &it->second;
    }
    Entry& e = entries[key];
    e.fd = fd;
    e.writable = writable;
    return &e;
}

// Closes the entry's descriptors once nobody in this program uses the file. Called with the registry locked.
void leave(const Key& key) {
    auto& entries = registry();
    const auto it = entries.find(key);
    if (it == entries.end() || it->second.uses + it->second.claims > 0 || !it->second.turns.empty())
        return;
    ::close(it->second.fd);
    for (int fd : it->second.spare)
        ::close(fd);
    entries.erase(it);
}

enum class Locked { Yes, Conflict };

Locked lockByte(const Entry& e, short type, qint64 byte) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    if (type == F_WRLCK && !e.writable) {
        // A file this program may not write: it can only learn whether another program holds the byte.
        if (::fcntl(e.fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK)
            return Locked::Conflict;
        return Locked::Yes;
    }
    if (::fcntl(e.fd, F_OFD_SETLK, &lock) == 0)
        return Locked::Yes;
    // A file system without byte-range locks tells nobody anything: the file is taken as free.
    return errno == EAGAIN || errno == EACCES ? Locked::Conflict : Locked::Yes;
}

// Tries `attempt` (with the registry locked) until it succeeds or the busy timeout has passed; false then. The
// pauses grow as SQLite's own busy waits do, short at first.
template <typename Attempt> bool waitFor(Attempt attempt) {
    QElapsedTimer waited;
    waited.start();
    for (int tries = 0;; ++tries) {
        {
            std::lock_guard lock(registryMutex);
            if (attempt())
                return true;
        }
        if (waited.elapsed() >= SqliteFile::busyTimeout())
            return false;
        QThread::msleep(tries < 10 ? 1 : tries < 30 ? 2 : 5);
    }
}

} // namespace

Use::Use(const QString& path) {
    m_refused = !waitFor([&] {
        Key key;
        Entry* e = enter(path, key);
        if (!e)
            return true; // nothing to hold
        if (e->uses + e->claims == 0 && lockByte(*e, F_RDLCK, openerByte) == Locked::Conflict) {
            leave(key);
            return false;
        }
        ++e->uses;
        m_key = key;
        return true;
    });
}

Use::~Use() {
    release();
}

Use::Use(Use&& other) noexcept : m_key(std::exchange(other.m_key, Key())), m_refused(other.m_refused) {}

Use& Use::operator=(Use&& other) noexcept {
    if (this != &other) {
        release();
        m_key = std::exchange(other.m_key, Key());
        m_refused = other.m_refused;
    }
    return *this;
}

void Use::release() {
    if (!m_key.valid)
        return;
    std::lock_guard lock(registryMutex);
    auto& entries = registry();
    if (const auto it = entries.find(m_key); it != entries.end()) {
        Entry& e = it->second;
        if (--e.uses == 0 && e.claims == 0)
            lockByte(e, F_UNLCK, openerByte);
        leave(m_key);
    }
    m_key = Key();
}

Claim::Claim(const QString& path) {
    m_refused = !waitFor([&] {
        Key key;
        Entry* e = enter(path, key);
        if (!e)
            return true;
        if (e->claims == 0 && lockByte(*e, F_WRLCK, openerByte) == Locked::Conflict) {
            leave(key);
            return false;
        }
        ++e->claims;
        m_key = key;
        return true;
    });
}

Claim::~Claim() {
    if (!m_key.valid)
        return;
    std::lock_guard lock(registryMutex);
    auto& entries = registry();
    if (const auto it = entries.find(m_key); it != entries.end()) {
        Entry& e = it->second;
        if (--e.claims == 0) {
            lockByte(e, F_UNLCK, pendingByte);
            lockByte(e, e.uses > 0 ? F_RDLCK : F_UNLCK, openerByte);
        }
        leave(m_key);
    }
}

void Claim::markPending() {
    if (!m_key.valid)
        return;
    std::lock_guard lock(registryMutex);
    auto& entries = registry();
    if (const auto it = entries.find(m_key); it != entries.end() && it->second.writable)
        lockByte(it->second, F_WRLCK, pendingByte);
}

Turn::Turn(const QString& database, const QString& target) : m_byte(turnBytes + qint64(qHash(target) % turnSpread)) {
    m_refused = !waitFor([&] {
        Key key;
        Entry* e = enter(database, key);
        if (!e)
            return true;
        if (!e->turns.count(m_byte) && lockByte(*e, F_WRLCK, m_byte) == Locked::Conflict) {
            leave(key);
            return false;
        }
        ++e->turns[m_byte];
        m_key = key;
        return true;
    });
}

Turn::~Turn() {
    if (!m_key.valid)
        return;
    std::lock_guard lock(registryMutex);
    auto& entries = registry();
    if (const auto it = entries.find(m_key); it != entries.end()) {
        if (--it->second.turns[m_byte] == 0) {
            it->second.turns.erase(m_byte);
            lockByte(it->second, F_UNLCK, m_byte);
        }
        leave(m_key);
    }
}

} // namespace fileuse
