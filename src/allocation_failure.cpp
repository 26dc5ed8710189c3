// The process-wide rule for exhausted memory: a failed allocation writes
// "memory allocation of <N> bytes failed" to standard error and aborts; nothing is unwound or
// released. Every replaceable global operator new and delete is defined here, so this file is
// linked as objects into the executables, never through a static library that a linker could
// leave out.
//
// The nothrow forms keep their contract and answer nullptr: code that asks for them (the
// standard library's temporary buffers, for one) has a fallback. An installed new-handler is
// still called first, as for any operator new.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

void write_all(const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// No allocation on this path: the text is put together on the stack.
[[noreturn]] void report_allocation_failure(size_t size) {
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + size % 10);
        size /= 10;
    } while (size > 0);
    char line[96];
    size_t length = 0;
    auto append = [&](const char* text) {
        while (*text)
            line[length++] = *text++;
    };
    append("memory allocation of ");
    while (count > 0)
        line[length++] = digits[--count];
    append(" bytes failed\n");
    write_all(line, length);
    std::abort();
}

void* try_allocate(size_t size, size_t alignment) {
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    void* pointer = nullptr;
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    return ::posix_memalign(&pointer, alignment, size) == 0 ? pointer : nullptr;
}

void* allocate(size_t size, size_t alignment) {
    for (;;) {
        if (void* pointer = try_allocate(size, alignment)) return pointer;
        std::new_handler handler = std::get_new_handler();
        if (!handler) report_allocation_failure(size);
        handler();
    }
}

void* allocate_or_null(size_t size, size_t alignment) noexcept {
    for (;;) {
        if (void* pointer = try_allocate(size, alignment)) return pointer;
        std::new_handler handler = std::get_new_handler();
        if (!handler) return nullptr;
        try {
            handler();
        } catch (...) {
            return nullptr;
        }
    }
}

constexpr size_t kDefault = alignof(std::max_align_t);

size_t as_size(std::align_val_t alignment) {
    return static_cast<size_t>(alignment);
}

}  // namespace

void* operator new(size_t size) {
    return allocate(size, kDefault);
}
void* operator new[](size_t size) {
    return allocate(size, kDefault);
}
void* operator new(size_t size, std::align_val_t alignment) {
    return allocate(size, as_size(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return allocate(size, as_size(alignment));
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, kDefault);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, kDefault);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, as_size(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, as_size(alignment));
}

void operator delete(void* pointer) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, size_t, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(pointer);
}
