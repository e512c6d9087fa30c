// The journal's file: in a folder of the user's alone, reached only through that folder and never
// through a symbolic link there; each write on disk before it returns, and each new name too.
#include "kept.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace term {
namespace {

constexpr char JOURNAL[] = "journal", ASIDE[] = "journal.bad", LOCK[] = "lock", NEW[] = "journal.new";
// How many journals set aside are kept: journal.bad, journal.bad.1, ...
constexpr int ASIDE_KEPT = 4;

std::string reason(int err) { return err == ELOOP ? "it is a symbolic link" : strerror(err); }

std::string asideName(int n) { return n == 0 ? ASIDE : std::string(ASIDE) + "." + std::to_string(n); }

// Opens the folder `path`, making each missing one for the user alone, each new name synced in
// its parent. The last may not be a symbolic link. -1 with errno on failure.
int openFolder(const std::string &path) {
    int at = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t from = 1; at >= 0 && from < path.size();) {
        size_t end = path.find('/', from);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(from, end - from);
        from = end + 1;
        if (name.empty()) continue;
        const bool last = end == path.size();
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (last ? O_NOFOLLOW : 0);
        int next = openat(at, name.c_str(), flags);
        if (next < 0 && errno == ENOENT && mkdirat(at, name.c_str(), 0700) == 0) {
            next = fsync(at) == 0 ? openat(at, name.c_str(), flags) : -1;
        }
        struct stat link;
        if (next < 0 && last && errno == ENOTDIR && fstatat(at, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(link.st_mode))
            errno = ELOOP;
        const int err = errno;
        ::close(at);
        at = next;
        errno = err;
    }
    return at;
}

bool writeAll(int fd, const uint8_t *bytes, size_t size) {
    while (size > 0) {
        ssize_t done = write(fd, bytes, size);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return false;
        if (done == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes += done;
        size -= done;
    }
    return true;
}

}  // namespace

KeptFile::~KeptFile() {
    for (int fd : {fd_, lock_, folder_})
        if (fd >= 0) ::close(fd);
}

KeptFile::Opened KeptFile::open() {
    const char *state = getenv("XDG_STATE_HOME"), *home = getenv("HOME");
    if (state != nullptr && state[0] == '/') folderPath_ = std::string(state) + "/tolvane";
    else if (home != nullptr && home[0] == '/') folderPath_ = std::string(home) + "/.local/state/tolvane";
    else {
        problem_ = "neither XDG_STATE_HOME nor HOME is set";
        return NOT_KEPT;
    }
    path_ = folderPath_ + "/" + JOURNAL;
    folder_ = openFolder(folderPath_);
    if (folder_ < 0) {
        problem_ = "cannot open the folder " + folderPath_ + ": " + reason(errno);
        return NOT_KEPT;
    }
    struct stat folder;
    if (fstat(folder_, &folder) != 0 || folder.st_uid != geteuid() || (folder.st_mode & (S_IWGRP | S_IWOTH))) {
        problem_ = "the folder " + folderPath_ + " is not the user's alone: others may change what is in it";
        return NOT_KEPT;
    }
    lock_ = openFile(LOCK, O_RDWR | O_CREAT);
    if (lock_ < 0) return NOT_KEPT;
    // A lock the system lets go of with the process, however it ends; it names its holder.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(lock_, F_SETLK, &lock) != 0) {
        const int err = errno;
        if (err == EACCES || err == EAGAIN) {
            struct flock other = lock;
            holder_ = fcntl(lock_, F_GETLK, &other) == 0 && other.l_type != F_UNLCK ? other.l_pid : 0;
            return IN_USE;
        }
        problem_ = "cannot lock " + folderPath_ + "/" + LOCK + ": " + strerror(err);
        return NOT_KEPT;
    }
    fd_ = openFile(JOURNAL, O_RDWR | O_CREAT);
    if (fd_ < 0) return NOT_KEPT;
    // The lock's name and the journal's, where either was made just now.
    if (fsync(folder_) != 0) {
        leave("cannot write the folder " + folderPath_ + ": " + strerror(errno));
        return NOT_KEPT;
    }
    return KEPT;
}

// A file of the folder's that is the user's, not a symbolic link nor anything but a file; -1
// with `problem()` said where there is none.
int KeptFile::openFile(const std::string &name, int flags) {
    const std::string path = folderPath_ + "/" + name;
    // Not blocked by a pipe put in its place.
    const int fd = openat(folder_, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        leave("cannot open " + path + ": " + reason(errno));
        return -1;
    }
    struct stat file;
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != geteuid()) {
        ::close(fd);
        leave(path + " is not a file of the user's");
        return -1;
    }
    return fd;
}

std::vector<uint8_t> KeptFile::read() {
    std::vector<uint8_t> bytes;
    if (fd_ < 0) return bytes;
    uint8_t buf[65536];
    for (off_t at = 0;;) {
        ssize_t got = pread(fd_, buf, sizeof buf, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            leave("cannot read " + path_ + ": " + strerror(errno));
            bytes.clear();
            return bytes;
        }
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), buf, buf + got);
        at += got;
    }
}

void KeptFile::clear() { cut(0); }

std::string KeptFile::asidePath() const { return folderPath_ + "/" + ASIDE; }

bool KeptFile::renamed(const std::string &from, const std::string &to) {
    return renameat(folder_, from.c_str(), folder_, to.c_str()) == 0 && fsync(folder_) == 0;
}

bool KeptFile::setAside() {
    if (fd_ < 0) return false;
    const std::string leftAs = "; the journal is left as it is";
    bool taken[ASIDE_KEPT];
    for (int n = 0; n < ASIDE_KEPT; n++) {
        struct stat st;
        taken[n] = fstatat(folder_, asideName(n).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (taken[n] && !S_ISREG(st.st_mode)) {
            leave("cannot move " + path_ + " aside: " + folderPath_ + "/" + asideName(n) + " is not a file" + leftAs);
            return false;
        }
    }
    for (int n = ASIDE_KEPT - 1; n > 0; n--) {
        if (taken[n - 1] && !renamed(asideName(n - 1), asideName(n))) {
            leave("cannot move " + path_ + " aside: " + strerror(errno) + leftAs);
            return false;
        }
    }
    if (!renamed(JOURNAL, ASIDE)) {
        leave("cannot move " + path_ + " aside: " + strerror(errno) + leftAs);
        return false;
    }
    ::close(fd_);
    fd_ = -1;
    const int journal = openFile(JOURNAL, O_RDWR | O_CREAT | O_EXCL);
    if (journal < 0) return true;
    fd_ = journal;
    if (fsync(folder_) != 0) leave("cannot write the folder " + folderPath_ + ": " + strerror(errno));
    return true;
}

void KeptFile::append(const uint8_t *bytes, size_t size) {
    if (fd_ < 0) return;
    const off_t end = lseek(fd_, 0, SEEK_END);
    if (end >= 0 && writeAll(fd_, bytes, size) && fdatasync(fd_) == 0) return;
    const int err = errno;
    // No record cut short left behind, where the file allows.
    if (end >= 0 && ftruncate(fd_, end) == 0) fdatasync(fd_);
    leave("cannot write " + path_ + ": " + strerror(err));
}

void KeptFile::cut(size_t size) {
    if (fd_ < 0) return;
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0 || fdatasync(fd_) != 0)
        leave("cannot write " + path_ + ": " + strerror(errno));
}

void KeptFile::replace(const uint8_t *bytes, size_t size) {
    if (fd_ < 0) return;
    // Written whole under a name of its own, then put in the journal's place in one step.
    unlinkat(folder_, NEW, 0);  // what a power cut may have left
    const int fd = openFile(NEW, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0) return;
    if (!writeAll(fd, bytes, size) || fsync(fd) != 0 || !renamed(NEW, JOURNAL)) {
        const int err = errno;
        ::close(fd);
        unlinkat(folder_, NEW, 0);
        leave("cannot write " + path_ + ": " + strerror(err));
        return;
    }
    ::close(fd_);
    fd_ = fd;
}

void KeptFile::leave(const std::string &why) {
    if (problem_.empty()) problem_ = why;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace term
