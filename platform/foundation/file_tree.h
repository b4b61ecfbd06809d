#pragma once
// Copying and removing whole trees, for the file manager. Both work on the items themselves and never
// follow a symbolic link: links are copied as links and removed as links.

#include <string>

namespace ns::file_tree {

// 0 or the errno of the first failure, with the path it happened at in `failedPath`. A copy that fails
// removes what it made of the destination; a destination that already exists is EEXIST and stays untouched.
int copyTree(const std::string& source, const std::string& destination, std::string& failedPath);
int removeTree(const std::string& path, std::string& failedPath);

}  // namespace ns::file_tree
