/*
 * Classifies failure texts by trying a fixed table of expressions in order, and decides what a
 * classified error means for the job. The table is compiled once, when the single instance is
 * made, and codeFromMessage returns the code of the first rule that matches. The decisions then
 * work on the code, and where no item is given, errorCanBeSkipped also looks at the error's text
 * through two rules kept outside the table. With an item, the state of its file counts instead.
 */
#include "sync/tse_sync_engine_error.h"

#include "sync/tse_constants.h"
#include "sync/tse_sync_engine.h"
#include "sync/tse_sync_file.h"
#include "sync/tse_sync_file_events.h"

namespace tse {

namespace {

// Plain literals, so that the table can be constexpr; buildExpressions turns each row into a
// compiled Rule.
struct RuleText {
    const char* name;
    const char* pattern;
    int code;
};

// Order matters because the expressions match anywhere in a text. "cannot write local file a: no
// space left on device" fits two rows and gives 35, as the disk row comes before the one for 27.
constexpr RuleText kMessageRules[] = {
    {"userCancelled", ".*stopped by user.*", 36},
    {"svUnexpectedId", "unexpected id", 3},
    {"svRootDirectoryNotRoot", "root directory is not root .*", 4},
    {"svEmptyUserId", "empty userid", 5},
    {"svBadAuthResponse", "couldn't parse auth response", 6},
    {"svMissingAccessToken", "access_token not present in auth response", 7},
    {"svInvalidAccessToken", ".*code 401.*", 8},
    {"svFileNotFound", "file not found", 9},
    {"svUnexpectedDelete", "unexpected delete status .*", 10},
    {"svDirectoryNotEmpty", "directory not empty", 11},
    {"svCannotDeleteExistingFileWhileUploading", "cannot delete old file when uploading", 12},
    {"svListDirIdNotFound", "listdir id not found", 13},
    {"svCannotConnectToHost", "cannot connect", 14},
    {"fsDiskFullOld", "error copying file: cannot download file: written less than requested for file.*", 35},
    {"fsDiskFullNew", ".*no space left on device.*", 35},
    {"ufsInvalidFSUrl", "not unix file system url", 15},
    {"ufsCannotDetermineFreeSpace", "cannot get free space", 16},
    {"ufsCannotLStatFile", "cannot lstat file.*", 17},
    {"ufsCannotStatLink", "cannot stat link.*", 18},
    {"ufsCannotSetFileModTime", "cannot set mod time of file.*", 19},
    {"ufsCannotSetFolderModTime", "cannot mod time of folder.*", 20},
    {"ufsCannotReadLink", "cannot read link.*", 21},
    {"ufsLinkToNonFile", "link to non-file.*", 22},
    {"ufsCannotCreateLink", "cannot create link.*", 23},
    {"ufsCannotOpenFile", "cannot open file.*", 24},
    {"ufsCannotCloseFile", "cannot close file.*", 25},
    {"ufsCannotReadFile", "error reading file.*", 26},
    {"ufsCannotWriteFile", "cannot write local file.*", 27},
    {"ufsCannotOpenFolder", "cannot open folder.*", 28},
    {"ufsCannotReadFolder", "cannot read folder.*", 29},
    {"ufsExceededQuota", ".*exceeded quota.*", 30},
    {"fsFileNotFound", "cannot find the file specified", 31},
    {"fsFolderNotFound", "cannot find the folder specified", 32},
    {"fsCannotDeleteFile", "cannot delete file.*", 33},
    {"fsCannotRenameFile", "cannot rename temp file to destination file", 34},
};

// No row of the table uses 1, so this result always means that nothing matched.
constexpr int kUnknownMessageCode = 1;
// This and the next constant must equal the codes of ufsCannotOpenFile and fsCannotDeleteFile in
// the table.
constexpr int kCannotOpenFileCode = 24;
constexpr int kCannotDeleteFileCode = 33;

// Whether a rule matches anywhere does not depend on a ".*" at either end of an unanchored expression, but
// the standard matcher spends a level of recursion per character on one, and the engine's texts (a
// server's answer quoted in an item's message) can be long enough to exhaust the stack.
std::string withoutOuterWildcards(std::string pattern) {
    while (pattern.rfind(".*", 0) == 0) pattern.erase(0, 2);
    // A ".*" after a backslash stays, since it means a run of literal dots and cutting it would
    // leave a dangling backslash. ".*code 401.*" becomes "code 401", while "unexpected delete
    // status .*" keeps its last space, which a text must then contain.
    while (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
           (pattern.size() < 3 || pattern[pattern.size() - 3] != '\\')) {
        pattern.erase(pattern.size() - 2);
    }
    return pattern;
}

}  // namespace

// The name is kept as a pointer, not copied, so it must outlive the rule, as the table's literals
// do.
TSESyncEngineError::Rule::Rule(const char* name, const std::string& pattern, int code)
    : name_(name),
      expression_(withoutOuterWildcards(pattern),
                  ns::RegularExpression::CaseInsensitive | ns::RegularExpression::OptimizeForMatching),
      code_(code) {}

bool TSESyncEngineError::Rule::matches(const std::string& text) const {
    return expression_.matchesAnywhere(text);
}

TSESyncEngineError& TSESyncEngineError::get() {
    // A function-local static is made once, under the runtime's own lock, whichever thread asks first.
    static TSESyncEngineError instance;
    return instance;
}

TSESyncEngineError::TSESyncEngineError() { buildExpressions(); }

void TSESyncEngineError::buildExpressions() {
    rules_.clear();
    for (const auto& rule : kMessageRules) rules_.emplace_back(rule.name, rule.pattern, rule.code);
    // These two stay out of rules_, so codeFromMessage never returns a code because of them;
    // errorCanBeSkipped asks them directly.
    stateFolder_.emplace("stateFolder", "_gsdata_", kCannotDeleteFileCode);
    userStop_.emplace("userStop", ".*stopped by user", 0);
}

int TSESyncEngineError::codeFromMessage(const std::string& message) const {
    for (const auto& rule : rules_) {
        if (rule.matches(message)) return rule.code();
    }
    return kUnknownMessageCode;
}

// The codes here and in errorRequiresFailing are bare numbers from the table, so renumbering a
// rule means changing them too.
bool TSESyncEngineError::errorRequiresStopping(int code) { return code == 7 || code == 8; }

bool TSESyncEngineError::errorRequiresFailing(int code) { return code == 14 || code == 30 || code == 35; }

bool TSESyncEngineError::errorCanBeSkipped(const ns::ErrorPtr& error) const {
    if (!error) return true;
    if (error->domain() != TSEErrorDomain) return false;
    // Code 33 is judged only by the state folder's name, any other code only by the user stop. A
    // failed delete of "_gsdata_/x" can be skipped, one of "notes.txt" cannot.
    const auto& rule = error->code() == kCannotDeleteFileCode ? *stateFolder_ : *userStop_;
    return rule.matches(error->localizedDescription());
}

bool TSESyncEngineError::errorCanBeSkipped(const ns::ErrorPtr& error,
                                           const std::shared_ptr<TSESyncEngineBridgeItemEvent>& item) const {
    if (!item) return errorCanBeSkipped(error);
    // With an item, a missing error gives false, whereas the form without one gives true.
    if (!error || error->domain() != TSEErrorDomain) return false;
    const auto& file = item->file();
    // An item that has no file object counts as gone too.
    const bool gone = !file || !file->exists();
    switch (error->code()) {
    case kCannotDeleteFileCode:
        // On the device side the network state is not asked; for the other side, a failed delete
        // is skipped only while offline. In both cases the file must be gone.
        return (item->side() == kTSEJobSideDevice || TSESyncEngine::get()->networkState() == kTSENetworkStateOffline) &&
               gone;
    case kCannotOpenFileCode:
        return gone;
    default:
        return false;
    }
}

}  // namespace tse
