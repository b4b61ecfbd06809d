#pragma once
// Walks an archive's entries for extraction, skipping desktop archivers' litter and any name that
// would reach outside the target folder.

#include <string>

#include "framework/Classes/model/zippy/impl/archive_outputter.h"
#include "framework/Classes/model/zippy/impl/zip_file_reader.h"

namespace kpx::zippy {

class SimpleEnumerator : public IZipFileReader::Enumerator {
public:
    SimpleEnumerator(SmartPtr<IZipFileReader> reader, Outputter* outputter, bool rethrow)
        : reader_(std::move(reader)), outputter_(outputter), rethrow_(rethrow) {}

    bool Process(const std::string& name, const IZipFileReader::Data& data) override;
    // "__MACOSX" folders and ".DS_Store" files.
    bool ExcludeFile(const std::string& name) const;
    static bool LooksLikeFolder(const std::string& name, const IZipFileReader::Data& data);

private:
    SmartPtr<IZipFileReader> reader_;
    Outputter* outputter_;  // not owned
    bool rethrow_;
};

}  // namespace kpx::zippy
