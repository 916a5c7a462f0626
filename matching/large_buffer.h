// An uninitialised array of trivially copyable values for the large tables of
// a run (seed index, marks). On Linux it asks for transparent huge pages,
// which saves most of the page faults of first use on a multi-megabyte table.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kelvora {

template <class T> class LargeBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    LargeBuffer() = default;
    explicit LargeBuffer(std::size_t count) { allocate(count); }
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;
    LargeBuffer(LargeBuffer&& o) noexcept : data_(o.data_), size_(o.size_) { o.data_ = nullptr, o.size_ = 0; }
    LargeBuffer& operator=(LargeBuffer&& o) noexcept {
        if (this != &o) {
            std::free(data_);
            data_ = o.data_;
            size_ = o.size_;
            o.data_ = nullptr;
            o.size_ = 0;
        }
        return *this;
    }
    ~LargeBuffer() { std::free(data_); }

    // Replaces the content by count uninitialised values.
    void allocate(std::size_t count) {
        std::free(data_);
        data_ = nullptr;
        size_ = count;
        if (count == 0) return;
        constexpr std::size_t huge = std::size_t{2} << 20;
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= huge) {
            data_ = static_cast<T*>(std::aligned_alloc(huge, (bytes + huge - 1) / huge * huge));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            if (data_) ::madvise(data_, (bytes + huge - 1) / huge * huge, MADV_HUGEPAGE);
#endif
        } else {
            data_ = static_cast<T*>(std::malloc(bytes));
        }
        if (!data_) throw std::bad_alloc();
    }

    T* data() noexcept {
        return data_;
    }
    const T* data() const noexcept {
        return data_;
    }
    std::size_t size() const noexcept {
        return size_;
    }
    T& operator[](std::size_t i) noexcept {
        return data_[i];
    }
    const T& operator[](std::size_t i) const noexcept {
        return data_[i];
    }

  private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace kelvora
