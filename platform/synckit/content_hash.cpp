/*
 * Computes the SHA-256 of a local file in blocks, so memory use does not grow with the file. The
 * file's identity is compared with the expected one before the first read and after the last, and
 * the hash is handed out only if both match.
 */
#include "platform/synckit/content_hash.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/synckit/local_file_sys.h"

namespace synckit {

bool GsHashLocalFile(const std::string& localPath, const GsFileIdentity& expected, std::string* hash,
                     SibTermErr* error) {
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, instead of
    // hashing its target.
    const int fd = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (error) error->set(errno == ENOENT ? kSibErrChangedMeanwhile : kSibErrLocal, "cannot read " + localPath + ": " + std::strerror(errno));
        return false;
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    auto changed = [&] {
        if (error) error->set(kSibErrChangedMeanwhile, localPath + " changed while it was read");
        return false;
    };
    // The identity is asked of the open descriptor, not the path, so it describes the very file
    // being read. An expected identity with inode 0 is unknown and skips both checks.
    if (expected.known() && !(GsIdentityOfDescriptor(fd) == expected)) return changed();
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        if (error) error->set(kSibErrInternal, "SHA-256 is not available");
        return false;
    }
    std::vector<unsigned char> buffer(256 * 1024);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        // A signal may interrupt the read before any data arrives; that is no error, so the read
        // is repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            if (error) error->set(kSibErrLocal, "cannot read " + localPath + ": " + std::strerror(errno));
            return false;
        }
        if (got == 0) break;
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got));
    }
    if (expected.known() && !(GsIdentityOfDescriptor(fd) == expected)) return changed();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    // The caller's string is first touched here, so after a failure it still holds its old value.
    hash->clear();
    for (unsigned int i = 0; i < length; ++i) {
        *hash += kHex[digest[i] >> 4];
        *hash += kHex[digest[i] & 15];
    }
    return true;
}

}  // namespace synckit
