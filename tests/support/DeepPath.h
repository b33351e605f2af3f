#pragma once

// Files whose full path is longer than a path may be, and the removal of
// the trees that hold them.

#include <filesystem>
#include <string>

namespace tavixtest {

// Makes a regular file of these bytes whose full path, once every link is
// followed, is longer than PATH_MAX: it lies 17 folders of 250 bytes each
// below folder/deep. Returns a link, folder/deep/hop, that reaches it by
// short hops of further links (each link's text is well within a path):
// the system opens it, but cannot write out the path it resolves to.
std::filesystem::path makeFileBeyondPathMax(const std::filesystem::path& folder, const std::string& bytes);

// Removes path and everything below it however deep, which
// std::filesystem::remove_all cannot past PATH_MAX. Quiet when it is gone.
void removeTree(const std::filesystem::path& path);

} // namespace tavixtest
