// The names in a folder, by the C library's directory calls, which POSIX systems, WASI and
// mingw-w64 all have alike: the one call of posix_io that every system's layer shares.
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

#include "devices/posix_io.hpp"

namespace x7::posix_io {

int folder_names(const char* path, std::vector<std::string>& names) {
    DIR* folder = ::opendir(path);
    if (folder == nullptr) return errno;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    const int error = errno;
    ::closedir(folder);
    return error;
}

}  // namespace x7::posix_io
