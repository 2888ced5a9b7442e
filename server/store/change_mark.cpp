#include "server/store/change_mark.hpp"

#include <atomic>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::server {
namespace {

std::atomic_ref<std::uint64_t> MarkIn(void* mapped) {
    return std::atomic_ref<std::uint64_t>(*static_cast<std::uint64_t*>(mapped));
}

}  // namespace

std::unique_ptr<ChangeMark> ChangeMark::Beside(const std::filesystem::path& file) {
    static_assert(std::atomic_ref<std::uint64_t>::is_always_lock_free, "the mark is shared between processes");
    const std::string path = file.string() + "-changes";
    // Whoever may write the file may move its mark, as SQLite makes its own files beside it.
    struct stat database {};
    const mode_t mode = ::stat(file.c_str(), &database) == 0 ? (database.st_mode & 0666) : 0644;
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status {};
    // Programs that start together may both find it empty: growing it to its size again changes nothing.
    if (::fstat(descriptor, &status) == 0 && status.st_size == 0 && (status.st_mode & 0666) != mode) {
        // Made just now, narrowed by the process's mask.
        ::fchmod(descriptor, mode);
    }
    if (::fstat(descriptor, &status) != 0 || (status.st_size < static_cast<off_t>(sizeof(std::uint64_t)) &&
                                              ::ftruncate(descriptor, sizeof(std::uint64_t)) != 0)) {
        ::close(descriptor);
        return nullptr;
    }
    void* mapped = ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (mapped == MAP_FAILED) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<ChangeMark>(new ChangeMark(descriptor, mapped));
}

ChangeMark::~ChangeMark() {
    ::munmap(_mapped, sizeof(std::uint64_t));
    ::close(_descriptor);
}

std::uint64_t ChangeMark::Count() const {
    return MarkIn(_mapped).load(std::memory_order_acquire);
}

void ChangeMark::Add() {
    MarkIn(_mapped).fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace quorvel::server
