#include "framework/Classes/model/zippy/impl/simple_enumerator.h"

#include <cstring>
#include <stdexcept>

#include "framework/Classes/model/zippy/impl/path_names.h"
#include "framework/Classes/model/zippy/impl/zippy_exception.h"

namespace kpx::zippy {

bool SimpleEnumerator::ExcludeFile(const std::string& name) const {
    std::vector<std::string> parts = PathComponents(name);
    return !parts.empty() && (parts.front() == "__MACOSX" || parts.back() == ".DS_Store");
}

bool SimpleEnumerator::LooksLikeFolder(const std::string& name, const IZipFileReader::Data& data) {
    return data.uncompressedSize == 0 && !name.empty() && name.back() == '/';
}

bool SimpleEnumerator::Process(const std::string& storedName, const IZipFileReader::Data& data) {
    // Names are C strings: whatever follows a NUL is not part of them.
    const std::string name(storedName.c_str(), std::strlen(storedName.c_str()));
    if (name.empty() || !IsValidUtf8(name)) throw std::runtime_error("Invalid entry name");
    if (ExcludeFile(name)) return true;
    // Every name is joined under the target folder, so ".." is the only way out of it.
    for (const std::string& part : PathComponents(name)) {
        if (part == "..") return true;
    }
    if (LooksLikeFolder(name, data)) {
        outputter_->WriteDirectory(name, data);
        return true;
    }
    try {
        SmartPtr<ReadStream> stream = reader_->OpenSubStream(name);
        // The entry is listed, so a refusal here means its local header is unreadable or disagrees with
        // the directory: the archive is damaged.
        if (!stream) throw ZipIntegrityException("Failed to open file '" + name + "' for reading");
        outputter_->WriteData(name, data, stream.get());
    } catch (const std::exception&) {
        if (rethrow_) throw;
    }
    return true;
}

}  // namespace kpx::zippy
