/*
 * Seals byte blobs with AES-256-GCM under one key per settings store and opens them again, behind
 * the Windows CryptProtectData and CryptUnprotectData signatures. Both calls take the key from
 * LoadKey, which asks the desktop keyring when the session names a bus and uses a private file
 * beside the store when the keyring cannot serve. Protecting may create the first key,
 * unprotecting does not. QxProtectText and QxUnprotectText wrap the pair for strings. Returned
 * blobs are allocated with malloc and belong to the caller, who releases them with LocalFree.
 */
#include "platform/core/DataProtection.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/core/SettingsStore.h"

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
constexpr BYTE kMagic[4] = {'Q', 'X', 'D', 'P'};
constexpr BYTE kVersion = 1;
// 4 magic bytes, 1 version byte and 12 nonce bytes make 17. This header stays readable but is
// authenticated, so a changed byte makes opening fail.
constexpr size_t kHeaderBytes = sizeof kMagic + 1 + kNonceBytes;

// A key that wipes itself.
struct Key {
    BYTE bytes[kKeyBytes] = {};
    // OPENSSL_cleanse is used because a compiler may drop an ordinary memset on memory that is
    // about to go away.
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// Plain-text working storage that is wiped before it is freed.
struct Secret {
    // Only the block held at destruction is wiped. Reserve the full size before filling it, since
    // growing would free an earlier copy unwiped.
    std::vector<BYTE> bytes;
    ~Secret()
    {
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

// Writes the low 32 bits, lowest byte first: 261 (0x105) becomes 05 01 00 00. CryptUnprotectData
// reads it back in the same order.
void PutU32(std::vector<BYTE>& out, size_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Reads the key from an open descriptor that must be the user's own private regular file.
DWORD ReadKey(int fd, Key& key)
{
    // The checks look at the open descriptor, not the path, so they describe the very file that is
    // read. Any permission for group or others is refused: mode 0640 & 077 leaves 040. A file of
    // any size other than 32 bytes is refused as well.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0 || st.st_size != static_cast<off_t>(kKeyBytes))
        return ERROR_ACCESS_DENIED;
    // A read may deliver fewer bytes than asked for; the loop goes on until the key is whole, and
    // an early end of file is an error.
    size_t got = 0;
    while (got < kKeyBytes) {
        const ssize_t n = ::read(fd, key.bytes + got, kKeyBytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return ERROR_ACCESS_DENIED;
        got += static_cast<size_t>(n);
    }
    return ERROR_SUCCESS;
}

DWORD OpenExistingKey(const std::string& path, Key& key)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A missing file has its own code because only then may a new key be made. Everything else,
    // including a symbolic link rejected by O_NOFOLLOW, means access denied, so an unreadable key
    // is not replaced.
    if (fd < 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    const DWORD rc = ReadKey(fd, key);
    ::close(fd);
    return rc;
}

// A new key goes to a private temporary file first and is linked into place, so a second
// process never reads half a key, and of two processes creating one, both use the first.
DWORD CreateKey(const std::string& path, Key& key)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return ERROR_ACCESS_DENIED;
    }
    if (RAND_bytes(key.bytes, static_cast<int>(kKeyBytes)) != 1) return ERROR_ACCESS_DENIED;
    // The temporary file lies in the key's own folder because a hard link cannot cross file
    // systems.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data()); // O_EXCL, mode 0600
    if (fd < 0) return ERROR_ACCESS_DENIED;
    // fsync comes before the link, so the final name appears only after the contents were handed
    // to the disk.
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, key.bytes, kKeyBytes) == static_cast<ssize_t>(kKeyBytes) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    // link fails with EEXIST instead of replacing an existing file, unlike rename; that is what
    // lets the first key win.
    const bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    // Saved at once, since unlink below can change errno.
    const int linkError = errno;
    ::unlink(temp.c_str());
    if (linked) return ERROR_SUCCESS;
    // Another process was first: its key overwrites the random bytes generated above.
    if (written && linkError == EEXIST) return OpenExistingKey(path, key);
    return ERROR_ACCESS_DENIED;
}

// ---- the key in the desktop session's keyring ----

// The key of one settings store, named by the store's path.
const SecretSchema* KeyringSchema()
{
    // Built once and kept for the whole run. The zeroed remainder of the attributes array marks
    // the end of the list, and the attribute name "store" must match the one passed to the lookup
    // and store calls.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.quarvextech.ZEVA.DataProtectionKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"store", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// Only a session that names its bus has a keyring to ask: a service, a login over ssh or a test
// run without one keeps the key in the file, and nothing starts a bus on its behalf.
bool SessionHasBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

// Missing means that the keyring answered and has no entry, so a key may be put there. Unavailable
// means that it gave no usable answer, and LoadKey turns to the file.
enum class KeyringAnswer { Found, Missing, Unavailable };

KeyringAnswer LookupKeyringKey(const std::string& store, Key& key)
{
    GError* error = nullptr;
    gchar* text =
        secret_password_lookup_sync(KeyringSchema(), nullptr, &error, "store", store.c_str(), nullptr);
    if (error) {
        g_error_free(error);
        return KeyringAnswer::Unavailable;
    }
    if (!text) return KeyringAnswer::Missing;
    // Hex, so that the secret is text for every keyring.
    bool ok = std::strlen(text) == 2 * kKeyBytes;
    for (size_t i = 0; ok && i < kKeyBytes; ++i) {
        const int hi = OPENSSL_hexchar2int(static_cast<unsigned char>(text[2 * i]));
        const int lo = OPENSSL_hexchar2int(static_cast<unsigned char>(text[2 * i + 1]));
        ok = hi >= 0 && lo >= 0;
        key.bytes[i] = static_cast<BYTE>(ok ? hi * 16 + lo : 0);
    }
    secret_password_free(text); // wipes the text
    // Something else under our name is never taken for a key, nor replaced.
    return ok ? KeyringAnswer::Found : KeyringAnswer::Unavailable;
}

// Writes lower-case hex, the form LookupKeyringKey decodes. The local text is a copy of the key
// and is wiped whether or not the keyring accepted it.
bool StoreKeyringKey(const std::string& store, const Key& key)
{
    static const char kHex[] = "0123456789abcdef";
    char text[2 * kKeyBytes + 1] = {};
    for (size_t i = 0; i < kKeyBytes; ++i) {
        text[2 * i] = kHex[key.bytes[i] >> 4];
        text[2 * i + 1] = kHex[key.bytes[i] & 0xF];
    }
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_sync(KeyringSchema(), SECRET_COLLECTION_DEFAULT, "ZEVA settings protection key",
                                   text, nullptr, &error, "store", store.c_str(), nullptr);
    OPENSSL_cleanse(text, sizeof text);
    if (error) g_error_free(error);
    return stored != FALSE;
}

// A key file whose key went into the keyring is overwritten before it goes.
void RemoveKeyFile(const std::string& path)
{
    // Opened without O_TRUNC, so the zeros go over the existing bytes of the key. The file is
    // removed even when the overwriting fails.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        const BYTE zeros[kKeyBytes] = {};
        if (::write(fd, zeros, sizeof zeros) == static_cast<ssize_t>(sizeof zeros)) ::fsync(fd);
        ::close(fd);
    }
    ::unlink(path.c_str());
}

// The keyring's key; a key still in the file moves there, and a new one is made there. Of two
// processes making the first key at once, both use the one the keyring kept. Unavailable when
// the keyring cannot be used, so that the file serves instead.
KeyringAnswer KeyringKey(const std::string& store, const std::string& path, bool create, Key& key, DWORD& rc)
{
    const KeyringAnswer answer = LookupKeyringKey(store, key);
    if (answer != KeyringAnswer::Missing) {
        // Covers both other answers: Found has filled the key, and with Unavailable the caller
        // ignores rc.
        rc = ERROR_SUCCESS;
        return answer;
    }
    rc = OpenExistingKey(path, key);
    if (rc == ERROR_SUCCESS) {
        // The file is removed only after the keyring took the key. If storing fails, the file is
        // still there and LoadKey reads it again.
        if (!StoreKeyringKey(store, key)) return KeyringAnswer::Unavailable;
        RemoveKeyFile(path);
        return KeyringAnswer::Found;
    }
    // Missing now carries the reason in rc: either the key file exists but could not be used, or
    // there is no key and none was asked for.
    if (rc != ERROR_FILE_NOT_FOUND || !create) return KeyringAnswer::Missing;
    if (RAND_bytes(key.bytes, static_cast<int>(kKeyBytes)) != 1) {
        rc = ERROR_ACCESS_DENIED;
        return KeyringAnswer::Missing;
    }
    if (!StoreKeyringKey(store, key)) return KeyringAnswer::Unavailable;
    rc = ERROR_SUCCESS;
    // Reads the key back instead of keeping the generated bytes, so the caller works with what the
    // keyring really holds.
    return LookupKeyringKey(store, key) == KeyringAnswer::Found ? KeyringAnswer::Found
                                                                : KeyringAnswer::Unavailable;
}

// Only Unavailable leads on to the key file. Any other keyring answer is final, with rc telling
// success or failure. With create false and no key anywhere, the result is ERROR_FILE_NOT_FOUND.
DWORD LoadKey(bool create, Key& key)
{
    const std::string path = QxDataProtectionKeyPath();
    if (path.empty()) return ERROR_ACCESS_DENIED;
    if (SessionHasBus()) {
        DWORD rc = ERROR_SUCCESS;
        if (KeyringKey(CSettingsStore::DatabasePath(), path, create, key, rc) != KeyringAnswer::Unavailable)
            return rc;
    }
    const DWORD rc = OpenExistingKey(path, key);
    if (rc == ERROR_FILE_NOT_FOUND && create) return CreateKey(path, key);
    return rc;
}

// Feeds the header and the caller's entropy to GCM as authenticated data, which is not encrypted
// and not stored by this step. It must come before the payload, and Seal and Open must pass the
// same bytes in the same order, or the tag will not match.
void Authenticate(EVP_CIPHER_CTX* c, const BYTE* header, const DATA_BLOB* entropy, int& len)
{
    EVP_CipherUpdate(c, nullptr, &len, header, static_cast<int>(kHeaderBytes));
    if (entropy && entropy->cbData)
        EVP_CipherUpdate(c, nullptr, &len, entropy->pbData, static_cast<int>(entropy->cbData));
}

// Plain layout: description length, description, data.
bool Seal(const Secret& plain, const DATA_BLOB* entropy, const Key& key, std::vector<BYTE>& out)
{
    out.assign(std::begin(kMagic), std::end(kMagic));
    out.push_back(kVersion);
    out.resize(kHeaderBytes);
    // Every call draws a new nonce; GCM loses its protection when a nonce is used twice with the
    // same key.
    if (RAND_bytes(out.data() + sizeof kMagic + 1, static_cast<int>(kNonceBytes)) != 1) return false;
    Cipher c(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!c || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.bytes,
                                 out.data() + sizeof kMagic + 1) != 1)
        return false;
    Authenticate(c.get(), out.data(), entropy, len);
    out.resize(kHeaderBytes + plain.bytes.size() + kTagBytes);
    // Taken after the resize, which may have moved the buffer. GCM adds no padding, so the cipher
    // text is as long as the plain text and the tag follows directly.
    BYTE* body = out.data() + kHeaderBytes;
    if (EVP_EncryptUpdate(c.get(), body, &len, plain.bytes.data(), static_cast<int>(plain.bytes.size())) !=
            1 ||
        EVP_EncryptFinal_ex(c.get(), body + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, body + plain.bytes.size()) != 1)
        return false;
    return true;
}

// Returns true only when the tag matches, so a wrong key, other entropy and altered data all fail
// alike. On false, plain may hold unverified bytes and must not be used.
bool Open(const BYTE* in, size_t size, const DATA_BLOB* entropy, const Key& key, Secret& plain)
{
    // The size is tested first: it keeps a null pointer with size 0 from being read and the
    // subtraction below from wrapping. The smallest accepted input has 17 + 16 = 33 bytes.
    if (size < kHeaderBytes + kTagBytes || std::memcmp(in, kMagic, sizeof kMagic) != 0 ||
        in[sizeof kMagic] != kVersion)
        return false;
    const size_t bodyBytes = size - kHeaderBytes - kTagBytes;
    Cipher c(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!c || EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.bytes, in + sizeof kMagic + 1) != 1)
        return false;
    Authenticate(c.get(), in, entropy, len);
    // One byte more than the content, so that CryptUnprotectData has room for a terminator after
    // the description; it subtracts that byte again.
    plain.bytes.resize(bodyBytes + 1);
    BYTE tag[kTagBytes];
    std::memcpy(tag, in + kHeaderBytes + bodyBytes, kTagBytes);
    return EVP_DecryptUpdate(c.get(), plain.bytes.data(), &len, in + kHeaderBytes,
                             static_cast<int>(bodyBytes)) == 1 &&
           EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1 &&
           EVP_DecryptFinal_ex(c.get(), plain.bytes.data() + len, &len) == 1;
}

BYTE* CopyToLocal(const BYTE* data, size_t size)
{
    // Asks for at least one byte, so null means out of memory and not an empty result.
    auto* p = static_cast<BYTE*>(std::malloc(size ? size : 1));
    if (p && size) std::memcpy(p, data, size);
    return p;
}

// Sets the error code and returns FALSE in one expression, as callers of the Windows functions
// expect.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// No entropy and empty entropy are equal; only a length without a pointer is invalid.
bool ValidEntropy(const DATA_BLOB* entropy)
{
    return !entropy || entropy->cbData == 0 || entropy->pbData;
}

} // namespace

HLOCAL LocalFree(HLOCAL memory)
{
    // Matches the malloc in CopyToLocal. The contents are not wiped here, so a caller with plain
    // text does that first.
    std::free(memory);
    return nullptr;
}

std::string QxDataProtectionKeyPath()
{
    const std::string store = CSettingsStore::DatabasePath();
    // An empty store path stays empty instead of becoming ".key", and LoadKey then refuses to
    // work.
    return store.empty() ? store : store + ".key";
}

BOOL CryptProtectData(DATA_BLOB* dataIn, LPCSTR description, DATA_BLOB* optionalEntropy, PVOID,
                      CRYPTPROTECT_PROMPTSTRUCT*, DWORD flags, DATA_BLOB* dataOut)
{
    // CRYPTPROTECT_UI_FORBIDDEN is the one flag accepted; any other bit is an invalid parameter.
    if (!dataIn || !dataOut || (dataIn->cbData && !dataIn->pbData) || !ValidEntropy(optionalEntropy) ||
        (flags & ~CRYPTPROTECT_UI_FORBIDDEN) != 0 || dataIn->cbData > 0x7FFFFF00u)
        return Fail(ERROR_INVALID_PARAMETER);
    Key key;
    if (const DWORD rc = LoadKey(true, key); rc != ERROR_SUCCESS) return Fail(rc);
    const size_t descriptionBytes = description ? std::strlen(description) : 0;
    Secret plain;
    std::vector<BYTE> header;
    PutU32(header, descriptionBytes);
    // Reserves the full size up front, so the inserts below do not move the plain text and leave
    // an unwiped copy behind.
    plain.bytes.reserve(4 + descriptionBytes + dataIn->cbData);
    plain.bytes.assign(header.begin(), header.end());
    plain.bytes.insert(plain.bytes.end(), description, description + descriptionBytes);
    plain.bytes.insert(plain.bytes.end(), dataIn->pbData, dataIn->pbData + dataIn->cbData);
    std::vector<BYTE> sealed;
    if (!Seal(plain, optionalEntropy, key, sealed)) return Fail(ERROR_INVALID_DATA);
    dataOut->pbData = CopyToLocal(sealed.data(), sealed.size());
    if (!dataOut->pbData) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    dataOut->cbData = static_cast<DWORD>(sealed.size());
    return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPSTR* description, DATA_BLOB* optionalEntropy, PVOID,
                        CRYPTPROTECT_PROMPTSTRUCT*, DWORD flags, DATA_BLOB* dataOut)
{
    // Cleared before any check, so the caller finds null after every failure.
    if (description) *description = nullptr;
    if (!dataIn || !dataOut || (dataIn->cbData && !dataIn->pbData) || !ValidEntropy(optionalEntropy) ||
        (flags & ~CRYPTPROTECT_UI_FORBIDDEN) != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    Key key;
    // No key is created here, because a new one could not open data that was sealed with another.
    if (const DWORD rc = LoadKey(false, key); rc != ERROR_SUCCESS) return Fail(rc);
    Secret plain;
    if (!Open(dataIn->pbData, dataIn->cbData, optionalEntropy, key, plain)) return Fail(ERROR_INVALID_DATA);
    const size_t plainBytes = plain.bytes.size() - 1;
    size_t descriptionBytes = 0;
    // Goes from the highest byte to the lowest: 05 01 00 00 gives 0x105 = 261. With fewer than 4
    // bytes the loop does not run and the check below rejects the data.
    for (int i = 3; i >= 0 && plainBytes >= 4; --i)
        descriptionBytes = (descriptionBytes << 8) | plain.bytes[static_cast<size_t>(i)];
    // Compares against the bytes after the length field, so a length that is too large cannot move
    // the data pointer past the end.
    if (plainBytes < 4 || descriptionBytes > plainBytes - 4) return Fail(ERROR_INVALID_DATA);
    const BYTE* data = plain.bytes.data() + 4 + descriptionBytes;
    const size_t dataBytes = plainBytes - 4 - descriptionBytes;
    dataOut->pbData = CopyToLocal(data, dataBytes);
    if (!dataOut->pbData) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    dataOut->cbData = static_cast<DWORD>(dataBytes);
    if (description) {
        // Copies one byte beyond the description and overwrites it with the terminator. Even
        // without any data that byte exists, thanks to the spare one added by Open.
        auto* text = reinterpret_cast<char*>(CopyToLocal(plain.bytes.data() + 4, descriptionBytes + 1));
        if (text) text[descriptionBytes] = '\0';
        *description = text;
    }
    return TRUE;
}

bool QxProtectText(const CString& plain, std::vector<BYTE>& protectedValue)
{
    DATA_BLOB in{static_cast<DWORD>(plain.GetLength()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(plain.GetString()))};
    DATA_BLOB out{0, nullptr};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    // Reached only on success, so a failure leaves the caller's vector as it was.
    protectedValue.assign(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return true;
}

bool QxUnprotectText(const std::vector<BYTE>& protectedValue, CString& plain)
{
    DATA_BLOB in{static_cast<DWORD>(protectedValue.size()), const_cast<BYTE*>(protectedValue.data())};
    DATA_BLOB out{0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    // The length is passed along because the decrypted bytes carry no terminator.
    plain = CString(reinterpret_cast<const char*>(out.pbData), static_cast<int>(out.cbData));
    // The buffer holds plain text and LocalFree only frees it, so it is wiped first.
    OPENSSL_cleanse(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}
