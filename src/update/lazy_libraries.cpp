/*
 * Loads libarchive, libplist and libsodium by name at first use and fills a table of function
 * pointers for each. A Binder opens one library with dlopen and is called once per function. The
 * first failure stops further lookups and becomes the table's error. Each table lives in a
 * function-local static, so it is built once, and every later call gets the same result, failed or
 * not.
 */
#include "update/lazy_libraries.hpp"

#include <dlfcn.h>

#include <string>

namespace orvane::update {

namespace {

// Looks functions up in one library, remembering the first that is missing.
class Binder {
  public:
    // RTLD_NOW resolves all of the library's own symbols at load, so a broken library fails here
    // rather than at a later call.
    explicit Binder(const char* soname)
        : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
        // Never closed: the functions stay in use until the process ends.
        if (!handle_) failure_ = "cannot load " + soname_ + ": " + last_error();
    }

    template <class F>
    void operator()(F& slot, const char* name) {
        // After any failure, including a failed dlopen that left a null handle, later lookups are
        // skipped and the first message is kept.
        if (!failure_.empty()) return;
        // Clears any earlier error, so last_error describes this lookup only.
        dlerror();
        void* found = dlsym(handle_, name);
        if (!found) {
            failure_ = "cannot find " + std::string(name) + " in " + soname_ + ": " + last_error();
            return;
        }
        slot = reinterpret_cast<F>(found);
    }

    template <class Table>
    Result<Table> done(Table table) const {
        if (!failure_.empty()) return Error{failure_};
        return table;
    }

  private:
    static std::string last_error() {
        const char* text = dlerror();
        return text ? text : "unknown error";
    }

    std::string soname_;
    void* handle_;
    std::string failure_;
};

template <class Table>
Result<const Table*> pointer_to(const Result<Table>& loaded) {
    if (!loaded) return loaded.error();
    // Points into the static result, which lives until the process ends.
    return &*loaded;
}

}  // namespace

Result<const ArchiveLibrary*> archive_library() {
    // Initialised once even when several threads call at once. A failure is stored too, so the
    // library is never retried.
    static const Result<ArchiveLibrary> loaded = [] {
        Binder bind(ORVANE_LIBARCHIVE_SONAME);
        ArchiveLibrary l{};
        bind(l.read_new, "archive_read_new");
        bind(l.read_free, "archive_read_free");
        bind(l.read_support_filter_gzip, "archive_read_support_filter_gzip");
        bind(l.read_support_format_tar, "archive_read_support_format_tar");
        bind(l.read_open_filename, "archive_read_open_filename");
        bind(l.read_open_memory, "archive_read_open_memory");
        bind(l.read_next_header, "archive_read_next_header");
        bind(l.read_data_block, "archive_read_data_block");
        bind(l.filter_count, "archive_filter_count");
        bind(l.filter_code, "archive_filter_code");
        bind(l.error_string, "archive_error_string");
        bind(l.entry_pathname, "archive_entry_pathname");
        bind(l.entry_filetype, "archive_entry_filetype");
        bind(l.entry_perm, "archive_entry_perm");
        bind(l.entry_size, "archive_entry_size");
        bind(l.entry_symlink, "archive_entry_symlink");
        bind(l.entry_hardlink, "archive_entry_hardlink");
        bind(l.entry_mtime, "archive_entry_mtime");
        bind(l.entry_mtime_nsec, "archive_entry_mtime_nsec");
        bind(l.entry_mtime_is_set, "archive_entry_mtime_is_set");
        return bind.done(l);
    }();
    return pointer_to(loaded);
}

Result<const PlistLibrary*> plist_library() {
    static const Result<PlistLibrary> loaded = [] {
        Binder bind(ORVANE_LIBPLIST_SONAME);
        PlistLibrary l{};
        bind(l.from_memory, "plist_from_memory");
        bind(l.free, "plist_free");
        bind(l.get_node_type, "plist_get_node_type");
        bind(l.dict_get_item, "plist_dict_get_item");
        bind(l.get_string_ptr, "plist_get_string_ptr");
        return bind.done(l);
    }();
    return pointer_to(loaded);
}

Result<const SodiumLibrary*> sodium_library() {
    static const Result<SodiumLibrary> loaded = []() -> Result<SodiumLibrary> {
        Binder bind(ORVANE_LIBSODIUM_SONAME);
        // sodium_init is looked up but kept out of the table, since only this initialiser calls
        // it.
        decltype(&::sodium_init) init = nullptr;
        SodiumLibrary l{};
        bind(init, "sodium_init");
        bind(l.generichash, "crypto_generichash");
        bind(l.generichash_init, "crypto_generichash_init");
        bind(l.generichash_update, "crypto_generichash_update");
        bind(l.generichash_final, "crypto_generichash_final");
        bind(l.sign_verify_detached, "crypto_sign_verify_detached");
        auto table = bind.done(l);
        // Called only when every lookup succeeded, so init is set; libsodium returns a negative
        // value when it cannot initialise.
        if (table && init() < 0) return Error{"libsodium could not be initialised"};
        return table;
    }();
    return pointer_to(loaded);
}

}  // namespace orvane::update
