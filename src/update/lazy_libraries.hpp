#pragma once

// The libraries that only an update needs (libarchive, libplist, libsodium), opened when an
// update first calls one of them instead of at exec: every library loaded at exec costs each
// start of the program its own relocations and a share of every symbol lookup, before the
// first page can load. They are opened with RTLD_LOCAL, so their symbols stay out of the
// program's global scope. The headers give the functions' types; the program links none of the
// libraries.

#include <archive.h>
#include <archive_entry.h>
#include <plist/plist.h>
#include <sodium.h>

#include "base/result.hpp"

namespace orvane::update {

struct ArchiveLibrary {
    decltype(&::archive_read_new) read_new;
    decltype(&::archive_read_free) read_free;
    decltype(&::archive_read_support_filter_gzip) read_support_filter_gzip;
    decltype(&::archive_read_support_format_tar) read_support_format_tar;
    decltype(&::archive_read_open_filename) read_open_filename;
    decltype(&::archive_read_open_memory) read_open_memory;
    decltype(&::archive_read_next_header) read_next_header;
    decltype(&::archive_read_data_block) read_data_block;
    decltype(&::archive_filter_count) filter_count;
    decltype(&::archive_filter_code) filter_code;
    decltype(&::archive_error_string) error_string;
    decltype(&::archive_entry_pathname) entry_pathname;
    decltype(&::archive_entry_filetype) entry_filetype;
    decltype(&::archive_entry_perm) entry_perm;
    decltype(&::archive_entry_size) entry_size;
    decltype(&::archive_entry_symlink) entry_symlink;
    decltype(&::archive_entry_hardlink) entry_hardlink;
    decltype(&::archive_entry_mtime) entry_mtime;
    decltype(&::archive_entry_mtime_nsec) entry_mtime_nsec;
    decltype(&::archive_entry_mtime_is_set) entry_mtime_is_set;
};

struct PlistLibrary {
    decltype(&::plist_from_memory) from_memory;
    decltype(&::plist_free) free;
    decltype(&::plist_get_node_type) get_node_type;
    decltype(&::plist_dict_get_item) dict_get_item;
    decltype(&::plist_get_string_ptr) get_string_ptr;
};

// libsodium, initialised.
struct SodiumLibrary {
    decltype(&::crypto_generichash) generichash;
    decltype(&::crypto_generichash_init) generichash_init;
    decltype(&::crypto_generichash_update) generichash_update;
    decltype(&::crypto_generichash_final) generichash_final;
    decltype(&::crypto_sign_verify_detached) sign_verify_detached;
};

// Each opens its library on the first call, from any thread, and gives the same answer to
// every later one: the functions, or why the library could not be had.
Result<const ArchiveLibrary*> archive_library();
Result<const PlistLibrary*> plist_library();
Result<const SodiumLibrary*> sodium_library();

}  // namespace orvane::update
