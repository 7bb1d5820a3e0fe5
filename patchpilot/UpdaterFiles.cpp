/*
 * Hashes files, compares them with an expected digest and size, and removes folder trees, taking
 * care throughout not to follow a symbolic link in the last part of a path. FileMatches does its
 * cheap checks first and leaves the reading to HashFile. The functions share no state and report
 * failure through their return value, except SyncFolderOf, which stays silent.
 */
#include "patchpilot/UpdaterFiles.h"

#include <fcntl.h>
#include <ftw.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>

#include "foundation/files/PathHelpers.h"

namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr int kTreeDescriptors = 16;

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    // The walk reports a folder after its contents, so rmdir finds it empty. An entry that has
    // already vanished counts as removed; any other error returns -1 and stops the walk.
    const int rc = type == FTW_DP ? ::rmdir(path) : ::unlink(path);
    return rc == 0 || errno == ENOENT ? 0 : -1;
}

} // namespace

bool HashFile(const CString& path, CString& sha256, LONGLONG& size)
{
    // O_NOFOLLOW makes the open fail if the path itself is a link, so a link's target is never
    // hashed.
    const int fd = ::open(path.GetString(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1;
    LONGLONG total = 0;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadChunk]);
    while (ok) {
        const ssize_t n = ::read(fd, buffer.get(), kReadChunk);
        // A read interrupted by a signal is repeated; zero is the end of the file and any other
        // negative result is a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        total += n;
        ok = EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<size_t>(n)) == 1;
    }
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return false;
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte gives two digits, high half first: 0x3F becomes "3f".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    sha256 = hex.c_str();
    size = total;
    return true;
}

bool FileMatches(const CString& path, const CString& sha256, LONGLONG size)
{
    struct stat st {};
    // A wrong size is settled here without reading the file.
    if (sha256.IsEmpty() || size < 0 || ::lstat(path.GetString(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != size)
        return false;
    CString digest;
    LONGLONG read = -1;
    // The size is compared again with the bytes actually hashed, since the file may have changed
    // after lstat.
    return HashFile(path, digest, read) && read == size && digest.CompareNoCase(sha256) == 0;
}

bool IsBareFileName(const CString& name)
{
    const std::string& s = name.str();
    // The explicit length 3 is needed to include the zero byte in the set; without it the literal
    // would end there.
    return !s.empty() && s != "." && s != ".." &&
           s.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool PathExists(const CString& path)
{
    struct stat st {};
    return ::lstat(path.GetString(), &st) == 0;
}

bool IsSymbolicLink(const CString& path)
{
    struct stat st {};
    return ::lstat(path.GetString(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool RemoveFolderTree(const CString& folder)
{
    CString path = folder;
    // Trailing slashes go first, since with one lstat would look through a link; "/" itself is
    // kept.
    while (path.GetLength() > 1 && path.Right(1) == "/")
        path = path.Left(path.GetLength() - 1);
    struct stat st {};
    if (::lstat(path.GetString(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return false;
    ::nftw(path.GetString(), &RemoveEntry, kTreeDescriptors, FTW_PHYS | FTW_DEPTH | FTW_MOUNT);
    // The walk's own result is not used: what counts is whether the folder is gone.
    return !PathExists(path);
}

void SyncFolderOf(const CString& path)
{
    const CString folder = GetFolderFromPath(path);
    // A path without a folder part lies in the working folder, hence ".".
    const int fd = ::open(folder.IsEmpty() ? "." : folder.GetString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int VersionTimes100(double version)
{
    return static_cast<int>(std::lround(version * 100.0));
}
