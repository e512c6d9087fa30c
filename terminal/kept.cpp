// The journal's file: made private to the user, each write on disk before it returns.
#include "kept.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace term {
namespace {

// Makes each missing folder of `path`, for the user alone.
bool makeFolders(const std::string &path) {
    for (size_t at = 1; at <= path.size(); at++) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string folder = path.substr(0, at);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool writeAll(int fd, const uint8_t *bytes, size_t size) {
    while (size > 0) {
        ssize_t done = write(fd, bytes, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        size -= done;
    }
    return true;
}

}  // namespace

KeptFile::Opened KeptFile::open() {
    const char *state = getenv("XDG_STATE_HOME"), *home = getenv("HOME");
    std::string folder;
    if (state != nullptr && state[0] == '/') folder = std::string(state) + "/tolvane";
    else if (home != nullptr && home[0] == '/') folder = std::string(home) + "/.local/state/tolvane";
    else {
        problem_ = "neither XDG_STATE_HOME nor HOME is set";
        return NOT_KEPT;
    }
    path_ = folder + "/journal";
    if (!makeFolders(folder)) {
        problem_ = "cannot make " + folder + ": " + strerror(errno);
        return NOT_KEPT;
    }
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        problem_ = "cannot open " + path_ + ": " + strerror(errno);
        return NOT_KEPT;
    }
    // A lock the system lets go of with the process, however it ends; it names its holder.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd_, F_SETLK, &lock) != 0) {
        const int err = errno;
        if (err == EACCES || err == EAGAIN) {
            struct flock other = lock;
            holder_ = fcntl(fd_, F_GETLK, &other) == 0 && other.l_type != F_UNLCK ? other.l_pid : 0;
            ::close(fd_);
            fd_ = -1;
            return IN_USE;
        }
        problem_ = "cannot lock " + path_ + ": " + strerror(err);
        ::close(fd_);
        fd_ = -1;
        return NOT_KEPT;
    }
    return KEPT;
}

std::vector<uint8_t> KeptFile::read() {
    std::vector<uint8_t> bytes;
    if (fd_ < 0) return bytes;
    uint8_t buf[65536];
    for (off_t at = 0;;) {
        ssize_t got = pread(fd_, buf, sizeof buf, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            fail(std::string("cannot read ") + path_ + ": " + strerror(errno));
            bytes.clear();
            return bytes;
        }
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), buf, buf + got);
        at += got;
    }
}

void KeptFile::clear(const std::string &aside) {
    if (fd_ < 0) return;
    if (!aside.empty()) {
        const std::vector<uint8_t> bytes = read();
        int copy = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (copy >= 0) {
            writeAll(copy, bytes.data(), bytes.size());
            fsync(copy);
            ::close(copy);
        }
    }
    cut(0);
}

void KeptFile::append(const uint8_t *bytes, size_t size) {
    if (fd_ < 0) return;
    if (lseek(fd_, 0, SEEK_END) < 0 || !writeAll(fd_, bytes, size) || fdatasync(fd_) != 0)
        fail(std::string("cannot write ") + path_ + ": " + strerror(errno));
}

void KeptFile::cut(size_t size) {
    if (fd_ < 0) return;
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0 || fdatasync(fd_) != 0)
        fail(std::string("cannot write ") + path_ + ": " + strerror(errno));
}

void KeptFile::replace(const uint8_t *bytes, size_t size) {
    cut(0);
    append(bytes, size);
}

void KeptFile::fail(const std::string &what) {
    if (problem_.empty()) problem_ = what;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace term
