#pragma once
#include <QString>
#include <QtGlobal>
#include <sys/types.h>

// Which programs have a database file open. Every program that opens a file holds a shared lock on one byte of
// it far beyond any data; whoever deletes it, restores into it or replaces it needs that byte exclusively, so it
// waits while another program has the file open, idle or at work, and no program opens the file meanwhile.
// The locks belong to open file descriptions (not to the process), and a program keeps one description per file
// for all its users of it: closing a descriptor drops every lock SQLite holds on the file in this process, so it
// is closed only once no user in this process is left. Another user in the same program never stands in the way.
namespace fileuse {

// SQLite's largest database ends at 2^48 bytes: no page lies at these bytes, so a share that enforces byte-range
// locks never refuses SQLite's own reads and writes because of them (SQLite keeps its own locks off the pages too).
inline constexpr qint64 openerByte = qint64(1) << 50;
// A copy under way (filecopy::PendingFile) says so here.
inline constexpr qint64 pendingByte = openerByte + 1;

struct Key {
    dev_t device = 0;
    ino_t inode = 0;
    bool valid = false;
};

// A program's use of the file: the shared lock, waiting the busy timeout while another program claims the file.
// A path with no file holds nothing.
class Use {
public:
    Use() = default;
    explicit Use(const QString& path);
    ~Use();
    Use(Use&& other) noexcept;
    Use& operator=(Use&& other) noexcept;
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    // Another program kept the file claimed for the whole busy timeout.
    bool refused() const { return m_refused; }

private:
    void release();
    Key m_key;
    bool m_refused = false;
};

// The file to this program alone: the byte exclusively, waiting the busy timeout for the other programs that have
// the file open. A path with no file needs no claim.
class Claim {
public:
    explicit Claim(const QString& path);
    ~Claim();
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;
    // Another program kept the file open for the whole busy timeout.
    bool refused() const { return m_refused; }
    // The claimed file becomes a pending file of this program (filecopy::PendingFile) until the claim ends.
    void markPending();

private:
    Key m_key;
    bool m_refused = false;
};

// Programs making a file at `target` that `database` lists take turns: an exclusive lock on a byte of `database`
// picked by the target's path, waiting the busy timeout.
class Turn {
public:
    Turn(const QString& database, const QString& target);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    bool refused() const { return m_refused; }

private:
    Key m_key;
    qint64 m_byte = 0;
    bool m_refused = false;
};

} // namespace fileuse
