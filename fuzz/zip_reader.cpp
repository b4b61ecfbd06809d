// The zip reader over a stream: the central directory and every entry's bytes read or throw, and
// nothing else.
#include <cstdio>
#include <exception>

#include "framework/Classes/model/zippy/impl/file_streams.h"
#include "framework/Classes/model/zippy/impl/zip_file_reader.h"
#include "fuzz/harness.h"

using namespace kpx::zippy;

DORVO_FUZZ_TARGET(zip_reader) {
    if (size == 0) return 0;  // fmemopen wants a buffer
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file) return 0;
    SmartPtr<ZipFileReaderImpl> reader(new ZipFileReaderImpl());
    try {
        if (!reader->Open(SmartPtr<ReadStream>(new FileReadStream(file)))) return 0;
        const std::uint32_t count = reader->GetFileCount();
        for (std::uint32_t i = 0; i < count && i < 64; ++i) {
            std::string name;
            IZipFileReader::Data entry;
            try {
                if (!reader->GetNthFile(i, name, &entry)) continue;
                DORVO_FUZZ_CHECK(reader->FileExists(name), "a listed entry cannot be found by its name");
                SmartPtr<ReadStream> stream = reader->OpenNthSubStream(i);
                if (!stream) continue;
                // Read the entry through, bounded: a stored size may claim anything.
                std::uint8_t chunk[4096];
                std::uint64_t total = 0;
                while (total < (std::uint64_t{4} << 20)) {
                    std::uint32_t got = stream->ReadBytes(chunk, sizeof chunk);
                    if (got == 0) break;
                    total += got;
                }
            } catch (const std::exception&) {
                // one bad entry: the others still read
            }
        }
        reader->Close();
    } catch (const std::exception&) {
    }
    return 0;
}
