/*
 * Replaces and reads whole files through POSIX calls. Write fills a temporary file beside the
 * target, and renames it into place once its bytes are on disk; failures up to the rename delete
 * that file and report the reason. The temporary name carries the process id, which lets the first
 * write to a path clear away files whose process has ended. Read tells a missing file from an
 * unreadable one through its error text.
 */
#include "engine/base/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

namespace tumbla {
namespace {

// Reads errno, so it has to run before any cleanup call such as close or unlink, which may
// overwrite it.
std::string Errno(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// The writer's process id out of "<name>.tmp.<pid>.<n>", or 0 when `file`
// is not one of `name`'s temporary files.
pid_t TempOwner(const std::string& file, const std::string& name) {
    const std::string prefix = name + ".tmp.";
    if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) return 0;
    const char* digits = file.c_str() + prefix.size();
    char* end = nullptr;
    long pid = std::strtol(digits, &end, 10);
    // For the target "a.sav", "a.sav.tmp.4711.3" yields 4711, while "a.sav.tmp.4711" has no dot
    // after the digits and yields 0. Zero and negative ids are refused because kill would take
    // them as process groups.
    if (end == digits || *end != '.' || pid <= 0) return 0;
    return static_cast<pid_t>(pid);
}

// The first write to a path in a process removes what writers killed in the
// middle of a save left beside it (their process is gone).
void RemoveStaleTempsOnce(const std::string& path) {
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        std::lock_guard lock(mutex);
        // The set holds paths as spelled by the caller, so two spellings of one file are swept
        // separately. The lock ends before the folder scan, which may be slow.
        if (!done.insert(path).second) return;
    }
    AtomicFile::RemoveStaleTemps(path);
}

}  // namespace

int AtomicFile::RemoveStaleTemps(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string name = target.filename().string();
    fs::path folder = target.parent_path();
    // A bare file name has no parent part; its folder is the current one.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    int removed = 0;
    // The error_code overloads do not throw on file system errors: an unreadable folder ends the
    // loop, with the count so far returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t owner = TempOwner(it->path().filename().string(), name);
        // Files with our own id may belong to a write under way on another thread.
        if (owner == 0 || owner == ::getpid()) continue;
        // Signal 0 delivers nothing and just tests whether the process exists. ESRCH alone proves
        // it gone; EPERM means it runs under another user. If the id was reused by another
        // program, the file stays.
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // its writer may still be at work
        std::error_code rm;
        if (fs::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

IoResult AtomicFile::Write(const std::string& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    RemoveStaleTempsOnce(path);
    // The counter keeps simultaneous writes within one process apart. The file sits in the
    // target's folder because rename cannot cross file systems.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    // Mode 0600 carries over to the target, since the rename puts this very file in its place.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return IoResult::Fail(Errno("open", tmp));
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may accept fewer bytes than asked, so p and left advance by what was taken; after
        // EINTR the same range is tried again.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            IoResult r = IoResult::Fail(Errno("write", tmp));
            ::close(fd);
            ::unlink(tmp.c_str());
            return r;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a power loss could leave the target's
    // name on incomplete content.
    if (::fsync(fd) != 0) {
        IoResult r = IoResult::Fail(Errno("fsync", tmp));
        ::close(fd);
        ::unlink(tmp.c_str());
        return r;
    }
    if (::close(fd) != 0) {
        IoResult r = IoResult::Fail(Errno("close", tmp));
        ::unlink(tmp.c_str());
        return r;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        IoResult r = IoResult::Fail(Errno("rename", tmp));
        ::unlink(tmp.c_str());
        return r;
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    // The rename itself is a change to the folder, and syncing the folder makes it last. A failure
    // from here on is reported although the new content is already in place under the target's
    // name.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return IoResult::Fail(Errno("open folder", folder));
    int rc = ::fsync(dfd);
    ::close(dfd);
    if (rc != 0) return IoResult::Fail(Errno("fsync folder", folder));
    return IoResult::Ok();
}

std::optional<std::string> AtomicFile::Read(const std::string& path, std::string* error) {
    if (error) error->clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file leaves the error empty, so callers can treat it as a first start rather
        // than a fault.
        if (error && errno != ENOENT) *error = Errno("open", path);
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = Errno("read", path);
            ::close(fd);
            return std::nullopt;
        }
        // Zero bytes means end of file. An empty file therefore returns an empty string, not
        // nullopt.
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace tumbla
