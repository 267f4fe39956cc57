/*
 * Turns the errno of a failed POSIX call into the platform's error code with a single switch.
 * ENOENT alone needs the path, and it looks at the disk again after the failure.
 */
#include "file_errors.h"

#include <cerrno>
#include <filesystem>

#include "platform/error.h"
#include "platform/file.h"

namespace luma::files {

unsigned long ErrorFromErrno(int error, const std::filesystem::path& path) {
    switch (error) {
        case ENOENT: {
            // A missing folder on the way is "path not found", a missing last name "file not
            // found".
            std::error_code ec;
            const auto parent = path.parent_path();
            // A bare name such as "x.lca" has an empty parent, meaning the current folder, so only
            // the file can be missing. Passing ec keeps is_directory from throwing; a failed check
            // counts as no folder.
            return parent.empty() || std::filesystem::is_directory(parent, ec)
                       ? ERROR_FILE_NOT_FOUND
                       : ERROR_PATH_NOT_FOUND;
        }
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case EIO:
            return ERROR_GEN_FAILURE;
        default:
            return ERROR_GEN_FAILURE;
    }
}

}  // namespace luma::files
