/*
 * Builds the dotted version text, whose last part is the number cut out of a keyword string, so
 * "1.5.0.28094" here.
 */
#include "sync/tse_sync_engine_version.h"

#include "platform/foundation/format.h"
#include "platform/foundation/regular_expression.h"

namespace tse {

int TSESyncEngineVersion::change() {
    static const std::string keyword = "$Change: 28094 $";
    const std::string digits = ns::RegularExpression(R"(\D*(\d*)\D*)").replacingMatches(keyword, "$1");
    try {
        // Text without digits makes stoi throw, as does a number too large for int; both give 0.
        return std::stoi(digits);
    } catch (const std::exception&) {
        return 0;
    }
}

std::string TSESyncEngineVersion::version() {
    return ns::format("%d.%d.%d.%d", major(), minor(), dot(), change());
}

}  // namespace tse
