#include "assetkit/core/serialize/json_decode.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstddef>
#include <streambuf>

#include "assetkit/core/serialize/detail/json_reader_handler.h"

namespace assetra::serialize {

namespace {

// Gives the reader a stream's characters; the end of the stream reads as a 0 character.
class StreamAdaptor {
public:
    using Ch = char;

    explicit StreamAdaptor(std::streambuf* buffer) : mBuffer(buffer) {}

    Ch Peek() const {
        if (!mBuffer) return '\0';
        const int c = mBuffer->sgetc();
        return c == std::char_traits<char>::eof() ? '\0' : static_cast<Ch>(c);
    }

    Ch Take() {
        if (!mBuffer) return '\0';
        const int c = mBuffer->sbumpc();
        if (c == std::char_traits<char>::eof()) return '\0';
        ++mCount;
        return static_cast<Ch>(c);
    }

    std::size_t Tell() const { return mCount; }

    // The reader never writes to an input stream.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    std::streambuf* mBuffer;
    std::size_t mCount = 0;
};

// The reader's own scratch stack starts small; replies are mostly shallow.
constexpr std::size_t kReaderStackCapacity = 256;

// Iterative: the depth of the text never becomes the depth of the C++ stack. Numbers reach the
// handler as their text, which it reads as the double nearest to it.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

}  // namespace

bool JsonDecode(JsonValue& value, std::istream& stream, JsonParseError& error, unsigned depthLimit,
                unsigned listLimit) {
    value.SetNull();
    detail::JsonReaderHandler handler(&value, depthLimit, listLimit);
    std::streamoff start = 0;
    if (std::streampos here = stream.tellg(); here != std::streampos(-1)) start = here;
    StreamAdaptor input(stream.rdbuf());
    rapidjson::Reader reader(nullptr, kReaderStackCapacity);
    const rapidjson::ParseResult result = reader.Parse<kParseFlags>(input, handler);
    if (!result.IsError()) return true;

    switch (handler.StoppedBy()) {
    case detail::JsonReaderHandler::Stop::kException:
        error.position = std::streampos(start + static_cast<std::streamoff>(input.Tell()));
        error.message = handler.Message();
        break;
    case detail::JsonReaderHandler::Stop::kRootNotContainer:
        error.position = std::streampos(static_cast<std::streamoff>(result.Offset()));
        error.message = "The document root must be either object or array.";
        break;
    case detail::JsonReaderHandler::Stop::kNumberTooBig:
        error.position = std::streampos(static_cast<std::streamoff>(result.Offset()));
        error.message = rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig);
        break;
    case detail::JsonReaderHandler::Stop::kNone:
        error.position = std::streampos(static_cast<std::streamoff>(result.Offset()));
        error.message = rapidjson::GetParseError_En(result.Code());
        break;
    }
    return false;
}

}  // namespace assetra::serialize
