/*
 * Checks both paths, opens the archive, adds up what its directory declares, and only then lets
 * the reader enumerate the entries into an outputter bound to the folder. The order matters: an
 * archive over the limits is refused while the folder is still untouched. The inner classes throw,
 * and the two handlers at the end sort the exceptions into damaged archives and everything else.
 */
#include "framework/Classes/model/zippy/kpx_zip_unarchiver.h"

#include <sys/stat.h>

#include <stdexcept>

#include "framework/Classes/model/zippy/impl/archive_outputter.h"
#include "framework/Classes/model/zippy/impl/file_streams.h"
#include "framework/Classes/model/zippy/impl/simple_enumerator.h"
#include "framework/Classes/model/zippy/impl/zip_file_reader.h"
#include "framework/Classes/model/zippy/impl/zippy_exception.h"

namespace {

constexpr long kFileNoSuchFileError = 4;
constexpr long kFileReadUnknownError = 256;
constexpr long kFileReadCorruptFileError = 259;

// Returns false so that a caller can report and leave in one statement. With a null error only the
// result remains.
bool Fail(ns::ErrorPtr* error, long code, const std::string& path) {
    if (error) *error = ns::Error::make(ns::NSCocoaErrorDomain, code, {{ns::NSFilePathErrorKey, ns::Value(path)}});
    return false;
}

}  // namespace

bool KPXZipUnarchiver::extractArchiveIntoDir(const std::string& archivePath, const std::string& folder,
                                             ns::ErrorPtr* error) {
    return extractArchiveIntoDir(archivePath, folder, Limits{}, error);
}

bool KPXZipUnarchiver::extractArchiveIntoDir(const std::string& archivePath, const std::string& folder,
                                             const Limits& limits, ns::ErrorPtr* error) {
    using namespace kpx::zippy;
    struct stat info {};
    // The archive is looked at first, so when both paths are missing the error names the archive.
    // stat follows links, so a link to a folder is accepted as the folder.
    if (::stat(archivePath.c_str(), &info) != 0) return Fail(error, kFileNoSuchFileError, archivePath);
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return Fail(error, kFileNoSuchFileError, folder);
    }
    try {
        SmartPtr<FileReadStream> stream = OpenFileReadStream(archivePath.c_str());
        SmartPtr<IZipFileReader> reader = CreateZipFileReader();
        if (!reader->Open(stream)) return Fail(error, kFileReadCorruptFileError, archivePath);

        // Refuse what the directory itself declares too big before writing anything; the outputter
        // also counts the bytes actually written, since local headers may claim other sizes.
        if (reader->GetFileCount() > limits.maxEntries) throw std::runtime_error("Too many entries");
        // The sum needs 64 bits: five entries claiming 1 GiB each make 5368709120, which 32 bits
        // would cut to 1073741824, just within the default limit.
        std::uint64_t declared = 0;
        for (std::uint32_t i = 0; i < reader->GetFileCount(); ++i) {
            std::string name;
            IZipFileReader::Data data;
            reader->GetNthFile(i, name, &data);
            declared += data.uncompressedSize;
        }
        // A total equal to the limit still passes. This exception is no ZipIntegrityException, so
        // it ends in the last handler as 256.
        if (declared > limits.maxTotalBytes) throw std::runtime_error("Archive expands beyond the size limit");

        ArchiveOutputter outputter(folder, limits.maxTotalBytes);
        SimpleEnumerator enumerator(reader, &outputter, true);
        reader->Enumerate(enumerator);
        return true;
    } catch (const ZipIntegrityException&) {
        // This handler must stand before the catch-all, which would otherwise report damaged
        // entries as 256.
        return Fail(error, kFileReadCorruptFileError, archivePath);
    } catch (...) {
        return Fail(error, kFileReadUnknownError, archivePath);
    }
}
