// A file that shows under its name only when complete: written beside it
// under a temporary name that only this writer knows, every write and the
// close checked, flushed to the disk and renamed over the name in one step.
// A kill at any moment leaves the old file or the new one, never half of
// either, and two writers of one name never write into each other's file.
// The state folder's files, the PNG pictures, the host's output files and
// the simulated printers' sheets are all written this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace luma {

// Writes every byte, going on after interrupted and short writes; false with
// errno set.
bool WriteAll(int fd, const void* data, std::size_t size);

class AtomicFile {
  public:
    // A new temporary beside `target`: ".<name>.<pid>.XXXXXX.part".
    explicit AtomicFile(std::filesystem::path target);
    // A new temporary in `folder` for a name chosen when it is complete
    // (CommitAs): ".<stem>.<pid>.XXXXXX.part".
    AtomicFile(const std::filesystem::path& folder, std::string_view stem);
    ~AtomicFile();  // uncommitted: the temporary is removed, the target untouched
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False once anything failed; ErrorNumber() and Error() say what.
    bool Ok() const { return error_ == 0; }
    int ErrorNumber() const { return error_; }
    // "cannot write <target>: <reason>"; empty while all is well.
    std::string Error() const;
    const std::filesystem::path& Temporary() const { return temporary_; }

    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Asks the file system for room for `bytes` in all, so that the writes
    // that fill it find their space allocated (on tmpfs, allocating the
    // pages is most of what a write costs). The size stays what was written;
    // what the writes do not take is given back when the file is finished.
    // Only advice: false when the file system would not, and nothing fails.
    bool Reserve(std::uint64_t bytes);

    enum class Claim { Done, Taken, Failed };
    enum class Existing { Replace, Keep };
    // Flushes to the disk, closes and renames to `name`: over a file of that
    // name, or (Keep) only while there is none; when that name is Taken the
    // complete temporary stays for another name.
    Claim CommitAs(const std::filesystem::path& name, Existing existing);
    // CommitAs the target, over the old file.
    bool Commit() { return CommitAs(target_, Existing::Replace) == Claim::Done; }
    // Gives up: the temporary is removed at once.
    void Abandon();

  private:
    void Open(const std::filesystem::path& folder, const std::string& stem);
    bool Finish();
    bool Fail(int error);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    int error_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t reserved_ = 0;
};

// `text` as the whole of `file`; false with `error` naming the file and the
// reason, `file` untouched.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text,
                         std::string& error);

// The writer's process of a temporary ".<stem>.<pid>.XXXXXX.part"; 0 when
// `name` is none.
int TemporaryOwner(std::string_view name);

// Removes the temporaries of `target` that writers which are gone left.
void SweepDeadTemporaries(const std::filesystem::path& target);
// Removes those of every name in `folder`.
void SweepDeadTemporariesIn(const std::filesystem::path& folder);

}  // namespace luma
