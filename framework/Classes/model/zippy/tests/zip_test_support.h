/*
 * Gives the tests plain functions over files below DORVO_HOME, over archives and over shell
 * commands. WriteArchive and ListArchive are counterparts on the library's writer and reader, so a
 * test can make an archive and look at its entries without unpacking it. Tree turns a folder into
 * a map, so two folders can be compared with one ==. An unreadable file, an archive that does not
 * open and a missing folder come back empty, the same as ones with nothing in them.
 */
#pragma once
// Files, folders and archive listings for the archiver, unarchiver and container tests.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "framework/Classes/model/zippy/impl/file_streams.h"
#include "framework/Classes/model/zippy/impl/tests/memory_streams.h"
#include "framework/Classes/model/zippy/impl/zip_file_reader.h"
#include "framework/Classes/model/zippy/impl/zip_file_writer.h"

namespace kpx::zippy::testing {

// DORVO_HOME must be set before this runs, because a std::string cannot be built from the null
// that getenv gives for an unset variable.
inline std::string Home() { return std::getenv("DORVO_HOME"); }
inline std::string InHome(const std::string& relative) { return Home() + "/" + relative; }

inline void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the file can be read as soon as
    // this returns. Earlier contents are replaced.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes that do not compress (thumbnails are already compressed).
inline std::string NoiseText(std::size_t size, unsigned seed = 1) {
    std::string out(size, '\0');
    // Shifts and XORs would keep a state of 0 at 0 forever; the + 1 gives seed 0 a state of 1. The
    // same seed repeats the same bytes, so tests stay reproducible.
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return out;
}

// Holds copies, so a listing stays usable after its reader is gone.
struct ListedEntry {
    std::string name;
    std::int32_t method;
    std::uint32_t size;
    std::uint32_t compressedSize;
    std::uint32_t localHeaderOffset;
    std::string content;
};

// Every entry with its bytes, through the library's reader. Empty when the archive does not open.
inline std::vector<ListedEntry> ListArchive(const std::string& path) {
    std::vector<ListedEntry> result;
    SmartPtr<IZipFileReader> reader = CreateZipFileReader();
    if (!reader->Open(OpenFileReadStream(path.c_str()))) return result;
    // Valid only as long as CreateZipFileReader returns a ZipFileReaderImpl; the cast itself does
    // not check.
    auto* impl = static_cast<ZipFileReaderImpl*>(reader.get());
    for (std::uint32_t i = 0; i < reader->GetFileCount(); ++i) {
        const ZipEntry& entry = impl->Entries()[i];
        ListedEntry listed{entry.name, entry.method, entry.uncompressedSize, entry.compressedSize,
                           entry.localHeaderOffset, {}};
        SmartPtr<ReadStream> in = reader->OpenNthSubStream(i);
        char buffer[4096];
        while (std::uint32_t got = in->ReadBytes(buffer, sizeof buffer)) listed.content.append(buffer, got);
        result.push_back(std::move(listed));
    }
    return result;
}

inline std::vector<std::string> Names(const std::vector<ListedEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

// Writes an archive with the library's writer, entries exactly as named (the writer drops one leading "/").
inline void WriteArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                         bool compress = true) {
    SmartPtr<IZipFileWriter> writer = CreateZipFileWriter();
    SmartPtr<FileWriteStream> stream = OpenFileWriteStream(path.c_str());
    writer->BeginCreate(stream);
    for (const auto& [name, data] : entries) {
        SmartPtr<WriteStream> entry = writer->AddSubStream(name, compress, 4, 0, nullptr, 0, nullptr, 0);
        // Folder names such as "d/" and empty files get an entry with no data written to it.
        if (!data.empty()) entry->WriteBytes(data.data(), static_cast<std::uint32_t>(data.size()));
    }
    // The archive has to be ended while its stream is still open, so Close comes last.
    writer->EndCreate();
    stream->Close(false);
}

// Relative path -> contents ("/" at the end for folders) of everything below `root`.
inline std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> tree;
    if (!std::filesystem::exists(root)) return tree;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        std::string relative = std::filesystem::relative(item.path(), root).string();
        if (item.is_directory()) {
            // The slash tells an empty folder from an empty file, since both map to an empty
            // string.
            tree[relative + "/"] = "";
        } else {
            tree[relative] = ReadText(item.path().string());
        }
    }
    return tree;
}

struct CommandResult {
    // Stays -1 when the pipe cannot be opened, and is -1 when the shell did not exit normally.
    int status = -1;
    std::string output;
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    // The redirection binds to the last command of the line: in "cd dir && zip ..." it covers zip
    // alone.
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, got);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The name goes into the shell line unquoted, so it must be a plain word.
inline bool HaveTool(const std::string& name) { return RunCommand("command -v " + name).status == 0; }

// Keeps spaces in one argument; the path itself must not contain a single quote.
inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace kpx::zippy::testing
